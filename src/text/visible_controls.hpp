#pragma once
// Text from elsewhere (a service's answer, an error it caused) made safe to write to a terminal:
// control characters, which a terminal would act on (retitle, recolour, move the cursor, return
// to the start of the line), are shown as visible characters instead.
#include <ostream>
#include <string>
#include <string_view>

namespace veltrane::text {

// s with every character a terminal could act on written visibly; line feed and tab stay, as
// does every other character:
//   C0 controls 0x00-0x1F and DEL 0x7F   caret notation: NUL "^@", ESC "^[", CR "^M", DEL "^?"
//   C1 controls U+0080-U+009F (UTF-8)    "\u0080" ... "\u009f"
//   a byte that is not part of valid UTF-8  "\xNN" (a lone 0x9b would be a CSI to some terminals)
// Lower-case hexadecimal throughout.
std::string visibleControls(std::string_view s);

// Writes s to out as it is, or made visible when out is a terminal.
void writeShown(std::ostream& out, std::string_view s, bool terminal);

// writeShown for a text that comes in pieces: a character cut in two between pieces is shown as
// the character it is.
class ShownStream {
public:
    ShownStream(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
    void write(std::string_view piece);
    // After the last piece.
    void finish();

private:
    std::ostream& out_;
    bool terminal_;
    std::string held_;  // the start of a character whose end has not come yet
};

}  // namespace veltrane::text
