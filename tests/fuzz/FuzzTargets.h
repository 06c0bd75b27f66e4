// The bodies of the fuzz targets: each takes one input of any bytes and must neither crash
// nor break its own round trip. The fuzzers' entry points call them, and the suite replays
// every committed input through them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Stored progress: the first byte picks the start. Even: the input is the stored value
// (Base64 of the enciphered document) taken through decoding, deciphering, the document and
// the slots. Odd: the rest is the document itself, taken from there on. A document that
// restores is written again and must read back.
void SaveDecoder(const uint8_t* data, size_t size);

// Content files: the input is one letter file and one word file; a parsed letter also goes
// through the checks of a whole set.
void ContentLoader(const uint8_t* data, size_t size);

// The settings store file: the input is put in place as the store file of a scratch folder
// and opened. A store that loads is saved and opened again and must hold the same values.
void StoreFile(const uint8_t* data, size_t size);

}  // namespace fuzz
