#include "storage/storage_element.h"

#include <tinyxml.h>

CStorageElement::~CStorageElement() = default;

std::unique_ptr<TiXmlElement> CStorageElement::ToXml() const {
    return nullptr;
}

bool CStorageElement::HasSameName(const CStorageElement& known, const CStorageElement& fresh) {
    return known.Name == fresh.Name;
}
