#include "storage/storcli_json.h"

namespace {

const JsonValue* Find(const JsonValue& object, const std::string& key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

bool ParseStorcliJson(const std::string& text, JsonValue& document) {
    JsonValue parsed = JsonValue::parse(text, nullptr, false);
    if (parsed.is_discarded()) return false;
    document = std::move(parsed);
    return true;
}

bool GetJsonString(const JsonValue& object, const std::string& key, std::string& out) {
    const JsonValue* value = Find(object, key);
    if (!value || !value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}

bool GetJsonInt(const JsonValue& object, const std::string& key, int32_t& out) {
    const JsonValue* value = Find(object, key);
    if (!value) return false;
    uint64_t bits;
    if (value->is_number_unsigned()) {
        bits = value->get<uint64_t>();
    } else if (value->is_number_integer()) {
        bits = static_cast<uint64_t>(value->get<int64_t>());
    } else {
        return false;
    }
    out = static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    return true;
}

bool GetJsonObject(const JsonValue& object, const std::string& key, JsonValue& out) {
    const JsonValue* value = Find(object, key);
    if (!value || !value->is_object()) return false;
    out = *value;
    return true;
}

bool GetJsonArray(const JsonValue& object, const std::string& key, JsonValue& out) {
    const JsonValue* value = Find(object, key);
    if (!value || !value->is_array()) return false;
    out = *value;
    return true;
}

std::optional<std::string> GetJsonOptString(const JsonValue& object, const std::string& key) {
    std::string value;
    if (!GetJsonString(object, key, value)) return std::nullopt;
    return value;
}

std::optional<int32_t> GetJsonOptInt(const JsonValue& object, const std::string& key) {
    int32_t value = 0;
    if (!GetJsonInt(object, key, value)) return std::nullopt;
    return value;
}

bool StorcliResponseData(const std::string& text, std::vector<JsonValue>& responses) {
    JsonValue document;
    if (!ParseStorcliJson(text, document)) return false;
    JsonValue controllers;
    if (!GetJsonArray(document, "Controllers", controllers)) return false;
    for (const JsonValue& element : controllers) {
        JsonValue response;
        if (GetJsonObject(element, "Response Data", response)) responses.push_back(std::move(response));
    }
    return true;
}
