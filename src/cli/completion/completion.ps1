# powershell completion for @NAME@@PADDING@ -*- shell-script -*-

function __@ID@_debug {
    if ($env:BASH_COMP_DEBUG_FILE) {
        "$args" | Out-File -Append -FilePath "$env:BASH_COMP_DEBUG_FILE"
    }
}

# Characters PowerShell would read as syntax get a backtick in front.
filter __@ID@_escapeSyntaxChars {
    $_ -replace '\s|#|@|\$|;|,|''|\{|\}|\(|\)|"|`|\||<|>|&','`$&'
}

# The program's answer is one line per candidate ("value<tab>description"), then ":" and the
# directive: 1 error, 2 no blank, 4 no file names, 8 file extensions, 16 directories, 32 keep order.
[scriptblock]${__@ID@CompleterBlock} = {
    param(
        $WordToComplete,
        $CommandAst,
        $CursorPosition
    )

    # The command line up to the cursor, as typed.
    $Line = $CommandAst.Extent.Text
    $Cut = $CursorPosition - $CommandAst.Extent.StartOffset
    if ($Cut -lt $Line.Length) {
        $Line = $Line.Substring(0, [Math]::Max($Cut, 0))
    }
    __@ID@_debug "Command line up to the cursor: $Line"

    # Its words, each as the text typed: nothing on the line is evaluated before Enter, neither
    # the program's word nor an argument. A quoted word loses its quotes; anything else ($(...),
    # a variable) goes to the program as written. The program as typed (a path, an alias) is the
    # one asked; only a leading "~" is expanded.
    $Words = @()
    foreach ($Element in $CommandAst.CommandElements) {
        $Start = $Element.Extent.StartOffset
        if ($Start -ge $CursorPosition) {
            break
        }
        if ($Element.Extent.EndOffset -gt $CursorPosition) {
            $Words += $Element.Extent.Text.Substring(0, $CursorPosition - $Start)
        } elseif ($Element -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
            $Words += $Element.Value
        } else {
            $Words += $Element.Extent.Text
        }
    }
    $Program = $Words[0]
    if ($Program -eq '~' -or $Program -like '~/*' -or $Program -like '~\*') {
        $Program = $HOME + $Program.Substring(1)
    }
    $Arguments = @($Words | Select-Object -Skip 1)

    # $WordToComplete is wrong once the cursor has moved back; the word is the end of the line.
    if ($Line -match '\s$') {
        $WordToComplete = ''
    } else {
        $WordToComplete = ($Line -split '\s+')[-1]
    }
    $Flag = ''
    $IsEqualFlag = $WordToComplete -like '--*=*'
    if ($IsEqualFlag) {
        $Flag, $WordToComplete = $WordToComplete -split '=', 2
    }

    if ($WordToComplete -eq '' -and -not $IsEqualFlag) {
        # The empty word after a blank. Before PowerShell 7.3 (and with legacy argument passing)
        # an empty argument reaches a native program only written as "".
        $StandardPassing = ($PSVersionTable.PSVersion -ge [version]'7.3.0') -or
            ($PSVersionTable.PSVersion -ge [version]'7.2.0' -and [ExperimentalFeature]::IsEnabled('PSNativeCommandArgumentPassing'))
        if ($StandardPassing -and $PSNativeCommandArgumentPassing -ne 'Legacy') {
            $Arguments += ''
        } else {
            $Arguments += '""'
        }
    }
    __@ID@_debug "Calling $Program __complete $Arguments"

    $OldActiveHelp = ${env:@ACTIVE_HELP@}
    ${env:@ACTIVE_HELP@} = 0
    try {
        $Out = @(& $Program __complete @Arguments 2>$null)
    } finally {
        ${env:@ACTIVE_HELP@} = $OldActiveHelp
    }

    if ($Out.Count -eq 0 -or $Out[-1] -notmatch '^:[0-9]+$') {
        __@ID@_debug "No directive in the answer"
        return
    }
    $Directive = [int]$Out[-1].Substring(1)
    __@ID@_debug "Directive: $Directive"
    if (($Directive -band 1) -ne 0) {
        return
    }

    $Answers = @()
    if ($Out.Count -gt 1) {
        $Answers = $Out[0..($Out.Count - 2)]
    }
    $Values = @(foreach ($Answer in $Answers) {
        if ($Answer -eq '' -or $Answer.StartsWith('_activeHelp_ ')) { continue }
        $Name, $Description = $Answer -split "`t", 2
        if (-not $Description) { $Description = ' ' }
        if (-not $Name.StartsWith($WordToComplete)) { continue }
        if ($IsEqualFlag) { $Name = "$Flag=$Name" }
        [pscustomobject]@{ Name = $Name; Description = $Description }
    })

    # File extensions or directories: PowerShell's own path completion is the nearest.
    if (($Directive -band 8) -ne 0 -or ($Directive -band 16) -ne 0) {
        return
    }
    if ($Values.Count -eq 0) {
        if (($Directive -band 4) -ne 0) {
            # A single empty result keeps PowerShell from completing paths.
            return ''
        }
        return
    }
    if (($Directive -band 32) -eq 0) {
        $Values = @($Values | Sort-Object -Property Name)
    }

    $Space = ' '
    if (($Directive -band 2) -ne 0) {
        $Space = ''
    }
    $FullLanguage = $ExecutionContext.SessionState.LanguageMode -eq 'FullLanguage'
    $Mode = ''
    if (Get-Command Get-PSReadLineKeyHandler -ErrorAction SilentlyContinue) {
        $Mode = (Get-PSReadLineKeyHandler | Where-Object { $_.Key -eq 'Tab' }).Function
    }
    $Longest = ($Values | ForEach-Object { $_.Name.Length } | Measure-Object -Maximum).Maximum

    foreach ($Value in $Values) {
        $Text = ($Value.Name | __@ID@_escapeSyntaxChars)
        $ListItem = $Value.Name
        switch ($Mode) {
            'Complete' {
                if ($Values.Count -eq 1) {
                    $Text += $Space
                } else {
                    # Listed in columns: the descriptions aligned after the values, in parentheses.
                    $Text = $Value.Name.PadRight($Longest)
                    if ($Value.Description -ne ' ') {
                        $Text += "  ($($Value.Description))"
                    }
                    $ListItem = $Text
                }
            }
            'MenuComplete' {
                # The menu shows the description of the highlighted value itself.
                $Text += $Space
            }
            Default {
                # Tab cycles through the values in the line: no blank.
            }
        }
        if ($FullLanguage) {
            [System.Management.Automation.CompletionResult]::new($Text, $ListItem, 'ParameterValue', $Value.Description)
        } else {
            $Text
        }
    }
}

Register-ArgumentCompleter -Native -CommandName '@NAME@' -ScriptBlock ${__@ID@CompleterBlock}
