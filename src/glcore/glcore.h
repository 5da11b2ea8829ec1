#pragma once
// The GL rendering core, all of it: frame entry, texture table, vertex batch and current
// colour, clip stack, rectangles, polygons, read-back, the GL interface and trace plots.
// Main thread only.  Must not be included together with <GL/gl.h> (see gl_interface.h).
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "glcore/frame.h"
#include "glcore/gl_interface.h"
#include "glcore/texture.h"
#include "glcore/trace.h"
