// Compiled with one target's include path to show which headers that layer can reach.
#include PROBE_HEADER
