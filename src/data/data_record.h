#pragma once
// Base of the record decoders. Each decoder keeps the last decoded values of its records under
// its own lock: the acquisition thread decodes into it while the views copy from it.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "data/record_framing.h"
#include "data/system_time.h"

namespace hydrel {

class CDataRecord {
public:
    CDataRecord() = default;
    virtual ~CDataRecord() = default;
    CDataRecord(const CDataRecord&) = delete;
    CDataRecord& operator=(const CDataRecord&) = delete;

    // A hook for record objects that process their data further; the decoders have nothing
    // more to do.
    virtual int Process() { return 0; }

    // The lock that guards every value of the object. It is recursive, so a holder may call
    // Decode. Readers hold it (Guard) while they copy values.
    std::recursive_mutex& Mutex() const { return m_lock; }
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Guard() const {
        return std::unique_lock<std::recursive_mutex>(m_lock);
    }

    // Fields every record object carries for derived objects that stream to files of their
    // own; the decoders use none of them.
    std::string Name;
    int FileHandle = -1;  // closed
    std::uint32_t BufferSize = 2048;
    std::uint32_t Value = 0;
    std::uint32_t TimeoutMs = 30000;
    CTickCount Ticks;
    bool Flag = false;
    std::uint32_t Counter = 0;

protected:
    mutable std::recursive_mutex m_lock;
};

// Values per beam and cell. The table grows to the highest cell stored so far, cell by cell
// with every beam, so that a single-cell instrument (and each file a conversion opens) does
// not pay for the largest profile's cells; a cell never stored reads as the table's blank
// value (zero, or the value of the last Fill). Beam and cell are 0-based and must lie within
// kMaxBeams and kMaxCells.
template <typename T>
class BeamCellTable {
public:
    // Makes room for `cells` cells, so that storing into them does not allocate: a decoder
    // calls it before it stores a record's cells.
    void Reserve(int cells) {
        const std::size_t needed = static_cast<std::size_t>(cells) * kMaxBeams;
        if (needed > m_values.size()) m_values.resize(needed, m_blank);
    }
    T& operator()(int beam, int cell) {
        Reserve(cell + 1);
        return m_values[Index(beam, cell)];
    }
    const T& operator()(int beam, int cell) const {
        const std::size_t index = Index(beam, cell);
        return index < m_values.size() ? m_values[index] : m_blank;
    }
    void Fill(const T& value) {
        m_blank = value;
        m_values.assign(m_values.size(), value);
    }

private:
    static std::size_t Index(int beam, int cell) {
        return static_cast<std::size_t>(cell) * kMaxBeams + static_cast<std::size_t>(beam);
    }
    std::vector<T> m_values;
    T m_blank{};
};

}  // namespace hydrel
