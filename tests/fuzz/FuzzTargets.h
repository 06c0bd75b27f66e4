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

// Decoded progress through what reads it: the input is taken as SaveDecoder takes it; progress
// that decodes becomes the live progress of a headless game and goes through the learning
// rules, the pet levels, the parents' corner's pages and the star counters.
void ProgressConsumers(const uint8_t* data, size_t size);

// A backup file: the input is put in a scratch backups folder; listing it and reading it must
// agree (a listed backup reads), and one that reads is restored into a scratch store.
void BackupFile(const uint8_t* data, size_t size);

// A play script: the input is parsed as a script file.
void PlayScriptText(const uint8_t* data, size_t size);

// The command line: the input, split at NUL bytes, is the list of arguments.
void CommandLine(const uint8_t* data, size_t size);

}  // namespace fuzz
