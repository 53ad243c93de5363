#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace engine {

/// One array of a mesh (positions, normals, uvs or triangle indices) with the range of elements
/// changed since the renderer last uploaded it. Assigning a whole array compares it with the old
/// one, so rebuilding an array each frame marks only the elements that really changed; appending
/// marks only the new tail.
template <class T>
class MeshChannel {
    static_assert(std::is_trivially_copyable_v<T>, "mesh channels hold plain values");

public:
    const std::vector<T>& Data() const { return _data; }
    std::size_t Size() const { return _data.size(); }
    bool Empty() const { return _data.empty(); }

    /// Replaces the array; marks the elements that differ from the old ones (and any new tail).
    /// Returns the index of the first element that changed (the new size if none did).
    std::size_t Assign(std::vector<T> values)
    {
        const std::size_t common = std::min(values.size(), _data.size());
        const std::size_t first = FirstDifference(values, common);
        std::size_t end = values.size();
        if (values.size() == _data.size()) {
            end = LastDifferenceEnd(values, first);
        }
        _data = std::move(values);
        ClampDirty();
        if (first < end) {
            Mark(first, end);
        }
        ++_version;
        return first < end ? first : _data.size();
    }

    /// Adds elements at the end; marks only them.
    void Append(std::span<const T> values)
    {
        if (values.empty()) {
            return;
        }
        const std::size_t first = _data.size();
        _data.insert(_data.end(), values.begin(), values.end());
        Mark(first, _data.size());
        ++_version;
    }

    /// Sets one element (ignored out of range; returns false then).
    bool Set(std::size_t index, const T& value)
    {
        if (index >= _data.size()) {
            return false;
        }
        if (!Same(_data[index], value)) {
            _data[index] = value;
            Mark(index, index + 1);
        }
        ++_version;
        return true;
    }

    /// Grows (new elements default) or shrinks the array.
    void Resize(std::size_t size)
    {
        const std::size_t old = _data.size();
        _data.resize(size);
        if (size > old) {
            Mark(old, size);
        }
        ClampDirty();
        ++_version;
    }

    void Clear()
    {
        _data.clear();
        _dirtyBegin = _dirtyEnd = 0;
        ++_version;
    }

    /// Whether elements changed since the last ClearDirty.
    bool Dirty() const { return _dirtyBegin < _dirtyEnd; }
    /// The changed elements: [DirtyBegin, DirtyEnd).
    std::size_t DirtyBegin() const { return _dirtyBegin; }
    std::size_t DirtyEnd() const { return _dirtyEnd; }
    /// Called by the renderer once the changed range is on the GPU.
    void ClearDirty() { _dirtyBegin = _dirtyEnd = 0; }
    /// Marks every element changed (the GPU copy was lost).
    void MarkAllDirty()
    {
        _dirtyBegin = 0;
        _dirtyEnd = _data.size();
    }
    /// Grows with every change.
    std::size_t Version() const { return _version; }

private:
    static bool Same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

    std::size_t FirstDifference(const std::vector<T>& values, std::size_t common) const
    {
        if (common == 0) {
            return 0;
        }
        // Compare whole blocks first: this runs on every rebuild of a large stroke mesh.
        std::size_t at = 0;
        constexpr std::size_t kBlock = 256;
        while (at + kBlock <= common && std::memcmp(&values[at], &_data[at], kBlock * sizeof(T)) == 0) {
            at += kBlock;
        }
        while (at < common && Same(values[at], _data[at])) {
            ++at;
        }
        return at;
    }

    std::size_t LastDifferenceEnd(const std::vector<T>& values, std::size_t first) const
    {
        std::size_t end = values.size();
        while (end > first && Same(values[end - 1], _data[end - 1])) {
            --end;
        }
        return end;
    }

    void Mark(std::size_t begin, std::size_t end)
    {
        if (!Dirty()) {
            _dirtyBegin = begin;
            _dirtyEnd = end;
        } else {
            _dirtyBegin = std::min(_dirtyBegin, begin);
            _dirtyEnd = std::max(_dirtyEnd, end);
        }
        ClampDirty();
    }

    void ClampDirty()
    {
        _dirtyEnd = std::min(_dirtyEnd, _data.size());
        if (_dirtyBegin >= _dirtyEnd) {
            _dirtyBegin = _dirtyEnd = 0;
        }
    }

    std::vector<T> _data;
    std::size_t _dirtyBegin = 0;
    std::size_t _dirtyEnd = 0;
    std::size_t _version = 0;
};

} // namespace engine
