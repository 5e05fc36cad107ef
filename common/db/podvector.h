#pragma once
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A growing array of plain values that grows with realloc: the C library moves a large block by
// remapping its pages, where a std::vector copies every value into new memory. The columns of a
// long list grow this way while it is read, without knowing how many rows will come.
template <typename T> class PodVector
{
    static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

public:
    PodVector() = default;
    PodVector(const PodVector &other) { append(other.data(), other.size()); }
    PodVector(PodVector &&other) noexcept { swap(other); }
    PodVector &operator=(PodVector other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PodVector() { std::free(m_data); }

    void swap(PodVector &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

    void reserve(size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        void *grown = std::realloc(m_data, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T *>(grown);
        m_capacity = capacity;
    }
    void push_back(const T &value) { *extend(1) = value; }
    // `count` more values, left as they are for the caller to write; the first of them.
    T *extend(size_t count)
    {
        if (m_size + count > m_capacity)
            reserve(std::max({m_size + count, m_capacity * 2, size_t(16)}));
        T *first = m_data + m_size;
        m_size += count;
        return first;
    }
    void append(const T *values, size_t count)
    {
        if (count > 0)
            std::memcpy(static_cast<void *>(extend(count)), values, count * sizeof(T));
    }
    // Shorter keeps the memory; longer adds values equal to `value`.
    void resize(size_t size, const T &value = T{})
    {
        if (size > m_size)
            std::fill_n(extend(size - m_size), size - m_size, value);
        m_size = size;
    }
    void clear() { m_size = 0; }
    // The memory as well.
    void release() { PodVector().swap(*this); }

private:
    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
