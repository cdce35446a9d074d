// Small TinyXML helpers shared by every layer: building nodes without raw
// new, and reading integer attributes the way "%d" does.
#pragma once

#include <string>

#include <tinyxml.h>

// Appends the declaration without version, encoding and standalone.
void AddDeclaration(TiXmlDocument& document);

// Appends a new element and returns it (owned by the parent).
TiXmlElement* AddElement(TiXmlNode& parent, const char* name);

// Appends a text node.
void AddText(TiXmlElement& element, const std::string& text);

// Parses like "%d": optional white space and sign, then digits; anything after
// is ignored.  False (value untouched) when missing or not a number.  Values
// beyond the 32-bit range are clamped.
bool ParseIntText(const char* text, int& value);
bool ReadIntAttribute(const TiXmlElement* element, const char* name, int& value);

// Parses a document from memory; false when it is not well-formed.
bool ParseXml(TiXmlDocument& document, const char* data, size_t length);
