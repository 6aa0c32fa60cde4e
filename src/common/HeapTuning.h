#pragma once

namespace oa {

// Keeps memory the program frees for reuse, up to 64 MiB, instead of handing it back to the system at once.
// Printing and rendering allocate and free about half a megabyte per page (Qt's PDF page buffers, zlib's
// state); with glibc's defaults every page takes it from the system again and faults it in, which was about
// a third of a 500-page render. Called first thing by each program.
void KeepFreedMemoryForReuse();

}  // namespace oa
