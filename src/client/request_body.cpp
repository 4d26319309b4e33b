#include "client/request_body.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/error.hpp"
#include "core/read_file.hpp"
#include "core/system_error.hpp"

namespace veltrane::client {
namespace {

[[noreturn]] void changedSize(const std::string& path) { throw Error(path + " changed size while it was being sent"); }

}  // namespace

RequestBody::RequestBody(std::string bytes) {
    size_ = bytes.size();
    pieces_.push_back(Piece{std::move(bytes), nullptr, {}, 0});
}

void RequestBody::append(std::string_view bytes) {
    // Bytes join the last piece only when it is in memory; after a file they start a new one,
    // which keeps the order.
    if (pieces_.empty() || pieces_.back().file) pieces_.push_back(Piece{});
    pieces_.back().bytes.append(bytes);
    size_ += bytes.size();
}

void RequestBody::appendFile(UniqueFd file, const std::string& path) {
    struct stat info {};
    // A regular file that reports no size may still hold bytes (the kernel's /proc and /sys files
    // do): like anything else whose length is not known up front, it is read here.
    if (fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto fileSize = static_cast<std::uint64_t>(info.st_size);
        pieces_.push_back(Piece{{}, std::make_shared<UniqueFd>(std::move(file)), path, fileSize});
        size_ += fileSize;
        return;
    }
    if (pieces_.empty() || pieces_.back().file) pieces_.push_back(Piece{});
    std::string& bytes = pieces_.back().bytes;
    const std::size_t before = bytes.size();
    readAllInto(file.get(), path, bytes, kMaxAnswerBytes);
    size_ += bytes.size() - before;
}

const std::string* RequestBody::bytes() const noexcept {
    if (pieces_.empty()) {
        // Static, so that the returned pointer outlives the call.
        static const std::string kEmpty;
        return &kEmpty;
    }
    return pieces_.size() == 1 && !pieces_[0].file ? &pieces_[0].bytes : nullptr;
}

std::size_t RequestBody::read(char* buffer, std::size_t capacity) const {
    std::size_t filled = 0;
    while (filled < capacity && piece_ < pieces_.size()) {
        const Piece& piece = pieces_[piece_];
        const std::uint64_t length = piece.file ? piece.fileSize : piece.bytes.size();
        if (offset_ == length) {
            if (piece.file) {
                // One more byte would mean the file grew since its size was taken.
                char extra;
                // pread takes its offset from offset_ and leaves the descriptor's own position
                // alone, so resetting the two fields is enough to send a file again.
                const ssize_t n = pread(piece.file->get(), &extra, 1, static_cast<off_t>(offset_));
                if (n > 0) changedSize(piece.path);
            }
            ++piece_;
            offset_ = 0;
            continue;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity - filled, length - offset_));
        if (!piece.file) {
            std::memcpy(buffer + filled, piece.bytes.data() + offset_, want);
            filled += want;
            offset_ += want;
            continue;
        }
        // This may deliver fewer bytes than wanted; the loop then asks again from the new offset.
        const ssize_t n = pread(piece.file->get(), buffer + filled, want, static_cast<off_t>(offset_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw pathError("read", piece.path, errno);
        // The file ended early: with a recorded size of 10 and only 6 bytes on disk, the read at
        // offset 6 returns 0.
        if (n == 0) changedSize(piece.path);
        filled += static_cast<std::size_t>(n);
        offset_ += static_cast<std::uint64_t>(n);
    }
    return filled;
}

void RequestBody::rewind() const {
    piece_ = 0;
    offset_ = 0;
}

std::string RequestBody::readAll() const {
    // An earlier read may have left the position midway. Afterwards it stands at the end, so
    // sending the body needs another rewind.
    rewind();
    std::string all;
    all.resize(static_cast<std::size_t>(size_));
    std::size_t got = 0;
    while (got < all.size()) {
        const std::size_t n = read(all.data() + got, all.size() - got);
        if (n == 0) break;
        got += n;
    }
    all.resize(got);
    return all;
}

}  // namespace veltrane::client
