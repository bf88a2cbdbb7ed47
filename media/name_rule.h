// The one rule for a name read from a track or sound file: a data name
// that stays inside the data folders ("@..." or "!@...", as texture names
// are), so a downloaded file never opens "/etc/..." or "/dev/stdin".
#pragma once

// 1 when name may be opened. Null gives 0 quietly; any other
// refused name gives "Warning: refused name '...'" on the console.
int MediaNameLoadable(const char* name);
