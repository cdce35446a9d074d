// Saving documents to files without ever leaving a half-written one.
#pragma once

#include <string>

class TiXmlDocument;

// Writes the document in the library's indented form to a temporary file in
// the same directory, flushes and syncs it, and renames it over `path`.
// False with the reason in `error` when any step fails (the old file stays).
bool SaveDocumentAtomically(const TiXmlDocument& document, const std::string& path, std::string& error);

// Loads and parses a file; false when it is missing or not well-formed.
bool LoadDocument(TiXmlDocument& document, const std::string& path);
