#pragma once

struct sqlite3;

namespace oa {

// The FTS5 tokenizer "bigram": every two neighbouring characters of a text are one token (ASCII letters
// folded to lower case), so a two-character keyword (张三, 毛衣) is found through an index like the longer
// ones through the trigram one. Every connection that writes orders must have it: the keyword index is kept
// by triggers. False when SQLite offers no FTS5.
bool RegisterBigramTokenizer(sqlite3* db);

}  // namespace oa
