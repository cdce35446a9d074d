// Register tables of the chip drivers.  A driver describes its sensor inputs
// with these constexpr rows; the shared engine of CSuperIo walks the sensor
// list with them.  An absent register is kNoRegister, an absent alarm simply
// has no row.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t kNoRegister = 0xFFFF;

// Bits shift .. shift + width - 1 of a hardware-monitor register.
struct RegisterField {
    uint16_t reg;
    uint8_t shift;
    uint8_t width;
};

struct VoltageInput {
    int32_t id;
    uint16_t reading;
    uint16_t highLimit;
    uint16_t lowLimit;
};

struct TemperatureInput {
    int32_t id;
    uint16_t reading;
    uint16_t offset;
    uint16_t highLimit;
    uint16_t hysteresis;
};

// A fan with an 8-bit count and a divisor 2^e, e = high bit << 2 | low bits.
struct FanInput {
    int32_t id;
    uint16_t count;
    RegisterField divisorLow;   // bits 1:0 of e
    RegisterField divisorHigh;  // bit 2 of e
    uint16_t limit;
};

// The alarm of a sensor: bit `bit` of the `word`-th alarm register of the pass.
struct AlarmBit {
    int32_t id;
    uint8_t word;
    uint8_t bit;
};

// A view of a constexpr table.
template <typename T>
class Table {
public:
    template <size_t N>
    constexpr Table(const T (&rows)[N]) : rows_(rows), size_(N) {}

    const T* begin() const { return rows_; }
    const T* end() const { return rows_ + size_; }
    size_t size() const { return size_; }
    const T& operator[](size_t i) const { return rows_[i]; }

    // The row of a sensor id, or null.
    const T* Find(int32_t id) const {
        for (const T& row : *this) {
            if (row.id == id) return &row;
        }
        return nullptr;
    }

private:
    const T* rows_;
    size_t size_;
};
