// SPDX-License-Identifier: MIT
#pragma once

// OpenGL's scalar types under the toolkit's own names, for public
// declarations that take or keep GL values. The public headers never include
// <GL/gl.h>, so a program may include a GL loader (GLEW, glad, epoxy) before
// or after them. Each alias is the very type <GL/gl.h> declares (checked in
// vz_GLTypes.cpp, which includes it), so the values pass to GL calls as they
// are.

using vz_GLenum = unsigned int;      // GLenum: a symbolic constant (GL_SMOOTH, GL_LIGHTING)
using vz_GLbitfield = unsigned int;  // GLbitfield: an OR of mask bits (GL_COLOR_BUFFER_BIT)
using vz_GLuint = unsigned int;      // GLuint: an object name (texture, display list)
using vz_GLint = int;                // GLint: a signed integer value
using vz_GLsizei = int;              // GLsizei: a count or size
using vz_GLboolean = unsigned char;  // GLboolean: GL_TRUE or GL_FALSE
using vz_GLubyte = unsigned char;    // GLubyte: an 8-bit colour component
using vz_GLfloat = float;            // GLfloat: a single-precision value
using vz_GLdouble = double;          // GLdouble: a double-precision value
