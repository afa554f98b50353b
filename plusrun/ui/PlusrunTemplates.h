#pragma once

namespace plusrun {

// Adds plusrun's dialog templates (the host, its three pages and the About box) to the
// process's templates. Each dialog calls it before it is built; adding again is harmless.
void AddPlusrunTemplates();

} // namespace plusrun
