// Reading storcli's JSON output: one parse function and the four access
// functions every storcli reader uses.  None of them throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using JsonValue = nlohmann::json;

// Parses a document; false (document unchanged) on a syntax error.
bool ParseStorcliJson(const std::string& text, JsonValue& document);

// Each looks the key up in an object and fills the output only when the key
// is there and its value is of the wanted kind; false otherwise (also when
// `object` is not an object at all).
bool GetJsonString(const JsonValue& object, const std::string& key, std::string& out);
// Integers only (signed or unsigned 64-bit): the low 32 bits.  A real, a
// boolean or a string of digits gives false.
bool GetJsonInt(const JsonValue& object, const std::string& key, int32_t& out);
bool GetJsonObject(const JsonValue& object, const std::string& key, JsonValue& out);
bool GetJsonArray(const JsonValue& object, const std::string& key, JsonValue& out);

// The value of a key as an optional: empty when it is missing or of
// another kind.
std::optional<std::string> GetJsonOptString(const JsonValue& object, const std::string& key);
std::optional<int32_t> GetJsonOptInt(const JsonValue& object, const std::string& key);

// The "Response Data" objects of a document's "Controllers" elements, in
// order (appended to `responses`).  False when the text does not read or
// has no "Controllers" array.
bool StorcliResponseData(const std::string& text, std::vector<JsonValue>& responses);
