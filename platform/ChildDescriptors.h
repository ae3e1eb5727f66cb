#pragma once

namespace korv {

// Marks every descriptor of the program but the standard three to close
// when another program starts. Call it right before starting one that may
// outlive the program: a copy of the web engine's channels held by it would
// keep the engine's helper processes alive after the program ends.
void KeepDescriptorsFromChildren();

} // namespace korv
