/*
 * Checks the parser and the getters by kind on one document that holds a value of each JSON kind,
 * then on text that is no JSON and on elements that are no objects. The getters report success by
 * their return value and write the output only then, so the tests preload it with a marker and
 * expect the marker after a miss.
 */
#include <string>

#include <gtest/gtest.h>

#include "storage/storcli_json.h"

namespace {

TEST(StorcliJson, AccessByKindLeavesTheOutputOnAMiss) {
    JsonValue document;
    ASSERT_TRUE(ParseStorcliJson(R"({"s":"text","i":-5,"u":18446744073709551615,"big":4294967298,
        "r":1.5,"b":true,"d":"42","o":{"k":1},"a":[1,2],"n":null})", document));
    std::string text = "kept";
    EXPECT_TRUE(GetJsonString(document, "s", text));
    EXPECT_EQ(text, "text");
    for (const char* key : {"i", "o", "a", "n", "missing"}) {
        text = "kept";
        EXPECT_FALSE(GetJsonString(document, key, text)) << key;
        EXPECT_EQ(text, "kept");
    }
    // Integers are cut to their low 32 bits, not refused: 18446744073709551615 is all ones and
    // reads as -1, 4294967298 is 2^32 + 2 and reads as 2. A real, a boolean and digits in a string
    // are no integers, so the preloaded 7 stays.
    struct Case {
        const char* key;
        bool ok;
        int32_t value;
    } ints[] = {{"i", true, -5}, {"u", true, -1}, {"big", true, 2}, {"r", false, 7},
                {"b", false, 7}, {"d", false, 7}, {"n", false, 7},  {"missing", false, 7}};
    for (const Case& c : ints) {
        int32_t value = 7;
        EXPECT_EQ(GetJsonInt(document, c.key, value), c.ok) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    JsonValue object = JsonValue::object();
    EXPECT_TRUE(GetJsonObject(document, "o", object));
    EXPECT_EQ(object["k"], 1);
    JsonValue keep = 5;
    EXPECT_FALSE(GetJsonObject(document, "a", keep));
    EXPECT_EQ(keep, 5);
    JsonValue array;
    EXPECT_TRUE(GetJsonArray(document, "a", array));
    EXPECT_EQ(array.size(), 2u);
    EXPECT_FALSE(GetJsonArray(document, "o", keep));
}

TEST(StorcliJson, MalformedInputAndNonObjectsAreRefusedWithoutThrowing) {
    JsonValue document = JsonValue::object();
    // The 100000 brackets nest that deep without closing, so the parser must fail without running
    // out of stack.
    for (const std::string text : {std::string(""), std::string("{\"Controllers\":["), std::string("\x01\xff\xfe", 3),
                                   std::string(100000, '['), std::string("{\"a\":1} trailing")}) {
        EXPECT_FALSE(ParseStorcliJson(text, document)) << text.substr(0, 20);
    }
    EXPECT_TRUE(document.is_object()) << "a failed parse leaves the document";
    // Arrays, strings and numbers where an object is expected: no value, no throw.
    ASSERT_TRUE(ParseStorcliJson(R"([1, "x", {"k": 2}])", document));
    std::string text;
    int32_t value = 0;
    for (const JsonValue& element : document) {
        EXPECT_NO_THROW(GetJsonString(element, "k", text));
        EXPECT_NO_THROW(GetJsonInt(element, "k", value));
    }
    EXPECT_FALSE(GetJsonInt(document, "k", value));
    EXPECT_TRUE(GetJsonInt(document[2], "k", value));
    EXPECT_EQ(value, 2);
}

}  // namespace
