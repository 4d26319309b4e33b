#pragma once
// A growing array of plain values whose storage, once large, comes straight from the kernel: it
// grows by remapping its pages, never by copying them, so that growing never holds the array
// twice and reserved room that is never written costs no memory.
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace veltrane::core {

// The storage below: malloc'd while small, mapped from 1 MiB up. A moved-from one is empty.
class PageStorage {
public:
    PageStorage() noexcept = default;
    PageStorage(PageStorage&& other) noexcept : data_(other.data_), bytes_(other.bytes_), mapped_(other.mapped_) {
        other.data_ = nullptr;
        other.bytes_ = 0;
        other.mapped_ = false;
    }
    PageStorage& operator=(PageStorage&& other) noexcept {
        if (this != &other) {
            release();
            data_ = other.data_;
            bytes_ = other.bytes_;
            mapped_ = other.mapped_;
            other.data_ = nullptr;
            other.bytes_ = 0;
            other.mapped_ = false;
        }
        return *this;
    }
    PageStorage(const PageStorage&) = delete;
    PageStorage& operator=(const PageStorage&) = delete;
    ~PageStorage() { release(); }

    void* data() const noexcept { return data_; }
    std::size_t bytes() const noexcept { return bytes_; }
    // Room for at least bytes, keeping the first used bytes. Throws std::bad_alloc.
    void grow(std::size_t bytes, std::size_t used);

private:
    void release() noexcept;

    void* data_ = nullptr;
    std::size_t bytes_ = 0;
    bool mapped_ = false;
};

template <typename T>
class PageArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PageArray() noexcept = default;
    PageArray(PageArray&& other) noexcept : storage_(std::move(other.storage_)), size_(std::exchange(other.size_, 0)) {}
    PageArray& operator=(PageArray&& other) noexcept {
        storage_ = std::move(other.storage_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    T* data() noexcept { return static_cast<T*>(storage_.data()); }
    const T* data() const noexcept { return static_cast<const T*>(storage_.data()); }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t capacity() const noexcept { return storage_.bytes() / sizeof(T); }

    T& operator[](std::size_t i) noexcept { return data()[i]; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }
    T& back() noexcept { return data()[size_ - 1]; }

    void reserve(std::size_t count) {
        if (count > capacity()) storage_.grow(count * sizeof(T), size_ * sizeof(T));
    }
    void push_back(T value) {
        if (size_ == capacity()) reserve(size_ < 16 ? 32 : 2 * size_);
        data()[size_++] = value;
    }
    // Room for count more at the end, which the caller fills.
    T* extend(std::size_t count) {
        if (count > capacity() - size_) reserve(size_ + count > 2 * size_ ? size_ + count : 2 * size_);
        T* const added = data() + size_;
        size_ += count;
        return added;
    }
    void append(const T* values, std::size_t count) {
        if (count > capacity() - size_) reserve(size_ + count > 2 * size_ ? size_ + count : 2 * size_);
        if (count != 0) std::memcpy(data() + size_, values, count * sizeof(T));
        size_ += count;
    }
    void pop_back(std::size_t count = 1) noexcept { size_ -= count; }

private:
    PageStorage storage_;
    std::size_t size_ = 0;
};

}  // namespace veltrane::core
