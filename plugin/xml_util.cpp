#include "plugin/xml_util.h"

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdlib>

void AddDeclaration(TiXmlDocument& document) {
    document.InsertEndChild(TiXmlDeclaration("", "", ""));
}

TiXmlElement* AddElement(TiXmlNode& parent, const char* name) {
    TiXmlNode* node = parent.InsertEndChild(TiXmlElement(name));
    return node ? node->ToElement() : nullptr;
}

void AddText(TiXmlElement& element, const std::string& text) {
    element.InsertEndChild(TiXmlText(text));
}

bool ParseIntText(const char* text, int& value) {
    if (!text) return false;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* digits = p;
    if (*digits == '+' || *digits == '-') ++digits;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    errno = 0;
    long long parsed = std::strtoll(p, nullptr, 10);
    if (parsed > INT_MAX) parsed = INT_MAX;
    if (parsed < INT_MIN) parsed = INT_MIN;
    value = static_cast<int>(parsed);
    return true;
}

bool ReadIntAttribute(const TiXmlElement* element, const char* name, int& value) {
    if (!element) return false;
    return ParseIntText(element->Attribute(name), value);
}

bool ParseXml(TiXmlDocument& document, const char* data, size_t length) {
    if (!data || length == 0) return false;
    std::string text(data, length);
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    return !document.Error() && document.RootElement() != nullptr;
}
