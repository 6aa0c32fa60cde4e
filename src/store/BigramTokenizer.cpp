#include "store/BigramTokenizer.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace oa {
namespace {

// The byte length of the UTF-8 sequence starting with this byte (1 for a stray byte, so nothing stalls).
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

int Create(void*, const char**, int, Fts5Tokenizer** out) {
    static int instance;
    *out = reinterpret_cast<Fts5Tokenizer*>(&instance);  // no state: one shared handle
    return SQLITE_OK;
}

void Delete(Fts5Tokenizer*) {}

int Tokenize(Fts5Tokenizer*, void* context, int, const char* text, int length,
             int (*token)(void*, int, const char*, int, int, int)) {
    // Character starts and their byte lengths; a token is two neighbours, blanks included as in LIKE.
    int previous_start = -1;
    int previous_length = 0;
    std::string pair;
    for (int at = 0; at < length;) {
        const int size = std::min(SequenceLength(static_cast<unsigned char>(text[at])), length - at);
        if (previous_start >= 0) {
            pair.assign(text + previous_start, static_cast<size_t>(previous_length + size));
            for (char& c : pair) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
            const int rc =
                token(context, 0, pair.data(), static_cast<int>(pair.size()), previous_start, at + size);
            if (rc != SQLITE_OK) return rc;
        }
        previous_start = at;
        previous_length = size;
        at += size;
    }
    return SQLITE_OK;
}

fts5_api* Fts5(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) return nullptr;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

}  // namespace

bool RegisterBigramTokenizer(sqlite3* db) {
    fts5_api* api = Fts5(db);
    if (!api) return false;
    fts5_tokenizer tokenizer{Create, Delete, Tokenize};
    return api->xCreateTokenizer(api, "bigram", nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

}  // namespace oa
