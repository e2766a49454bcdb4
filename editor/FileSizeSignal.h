#pragma once

// A write past the file-size limit (`ulimit -f`) raises SIGXFSZ, whose
// default action ends the program and loses the open map. Ignored, the write
// fails with "File too large" instead: the save reports it, the old file stays
// as it was and the map stays open. Gridsmith calls this once at start.
void IgnoreFileSizeSignal();
