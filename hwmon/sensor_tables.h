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

// A temperature read as a signed byte without offset register; its limits
// (low bytes of Max and Min) are written on every pass.
struct PlainTemperatureInput {
    int32_t id;
    uint16_t reading;
    uint16_t highLimit;
    uint16_t lowLimit;
};

// A fan with a 16-bit count in two registers and a 16-bit limit count; the
// divisor is fixed at 2.
struct FanCount16Input {
    int32_t id;
    uint16_t countLow;
    uint16_t countHigh;
    uint16_t limitLow;
    uint16_t limitHigh;
};

// An alarm word that is no register: the driver compares the sensor's value
// with its Min and Max itself.
constexpr uint8_t kLimitAlarm = 0xFF;

// A temperature whose source is chosen by a select register before every
// reading; the reading is in degrees already (the offset register is read
// but not added).
struct SelectedTemperatureInput {
    int32_t id;
    uint16_t select;
    uint8_t source;
    uint16_t reading;
    uint16_t offset;
    uint16_t highLimit;
    uint16_t hysteresis;
};

// A fan whose speed the chip gives as a 16-bit RPM word (high byte first),
// with a 13-bit limit count split into bits 12:5 and bits 4:0.
struct FanWordInput {
    int32_t id;
    uint16_t high;
    uint16_t low;
    uint16_t limitHigh;  // bits 12:5 of the count
    uint16_t limitLow;   // bits 4:0 of the count
};

// A fan whose speed the chip gives as an RPM word (high byte first).  With
// a count register, a count of 255 steps the divisor 2^e instead; without
// one (count kNoRegister) the divisor is only read for the limit.  The limit
// count 1350000 / (Min << e) is written once, when the fan has a limit
// register and Min > 0.
struct RpmFanInput {
    int32_t id;
    uint16_t high;
    uint16_t low;
    uint16_t count;
    RegisterField divisorLow;   // bits 1:0 of e (or the whole exponent)
    RegisterField divisorHigh;  // bit 2 of e
    uint16_t limit;
};

// An alarm word that is no register: the alarm is value >= Max.
constexpr uint8_t kMaxAlarm = 0xFE;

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
