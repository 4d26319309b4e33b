# Run by the build as cmake -DSOURCE_DIR=<src/cli/completion> -DOUTPUT=<file.cpp> -P this file: writes
# the four completion scripts into a C++ source, each as one raw string, for completion_scripts.hpp.
# Their "@KEY@" placeholders stay for the program to fill in with the root's names. A line that is
# only a shellcheck directive is for scripts/lint.sh, not for the user's shell, and is left out.
set(delimiter "SCRIPT")
set(source "// Written from src/cli/completion/ by cmake/embed_completion_scripts.cmake at build time.\n")
string(APPEND source "#include \"cli/completion_scripts.hpp\"\n\nnamespace veltrane::cli::completion_text {\n")
foreach(entry bash:bashFile zsh:zshFile fish:fishFile ps1:powershellFile)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 extension)
  list(GET entry 1 name)
  set(path "${SOURCE_DIR}/completion.${extension}")
  file(READ "${path}" script)
  # The newline in front lets a directive on the first line go too.
  string(REGEX REPLACE "\n[ \t]*# shellcheck [^\n]*" "" script "\n${script}")
  string(SUBSTRING "${script}" 1 -1 script)
  string(FIND "${script}" ")${delimiter}\"" end)
  if(NOT end EQUAL -1)
    message(FATAL_ERROR "${path} holds )${delimiter}\", which would end the raw string it goes into")
  endif()
  string(APPEND source "\nextern const std::string_view ${name} = R\"${delimiter}(${script})${delimiter}\";\n")
endforeach()
string(APPEND source "\n}  // namespace veltrane::cli::completion_text\n")
file(WRITE "${OUTPUT}" "${source}")
