/* The interface ids of the frame interface file, generated beside its header. */
#include "FqFrame_i.c"
