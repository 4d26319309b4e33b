#pragma once
// The program's standard output and error, and what is known about them: whether each is a
// terminal and how wide standard error's terminal is. Text from elsewhere (the service's, or an
// error it caused) goes through here, so that on a terminal its control characters show instead
// of acting; so does the one terminal widget, the upload progress line.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "console/progress_line.hpp"
#include "text/visible_controls.hpp"

namespace veltrane::console {

class Streams {
public:
    // Over any two streams, neither a terminal unless said otherwise below: what tests give.
    Streams(std::ostream& out, std::ostream& err) : out_(&out), err_(&err) {}
    // The process's own, each a terminal when isatty says so.
    static Streams standard();

    std::ostream& out() const noexcept { return *out_; }  // results, fixed messages, help
    std::ostream& err() const noexcept { return *err_; }  // errors, usage after an error

    // Text from elsewhere on standard output: as it is, or with its controls shown on a terminal.
    void writeShown(std::string_view text) const { text::writeShown(*out_, text, outIsTerminal_); }
    // The same for text that comes in pieces.
    text::ShownStream shownStream() const { return text::ShownStream(*out_, outIsTerminal_); }
    // message as standard error shows it.
    std::string shownOnErr(std::string_view message) const;

    // The progress line of an upload when standard error is a terminal; none otherwise. It is
    // wiped when it goes, so it must go before anything else is printed.
    std::unique_ptr<ProgressLine> progressLine() const;

    // Which of the two streams count as terminals, and the width of standard error's (0 when it
    // cannot be told); asked afresh each time, since a window may change.
    void setTerminals(bool out, bool err, std::function<std::size_t()> errColumns = {});

private:
    std::ostream* out_;
    std::ostream* err_;
    bool outIsTerminal_ = false;
    bool errIsTerminal_ = false;
    std::function<std::size_t()> errColumns_ = [] { return std::size_t{0}; };
};

}  // namespace veltrane::console
