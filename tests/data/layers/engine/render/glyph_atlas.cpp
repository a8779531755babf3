#include <GLES3/gl3.h> // expect: library
#include <stb_truetype.h>
