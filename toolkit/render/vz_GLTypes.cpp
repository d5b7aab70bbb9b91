// SPDX-License-Identifier: MIT
// The toolkit's GL type aliases are the types GL itself declares: same type,
// hence same size and signedness, so a value passes between the two unchanged.
#include <vz/render/vz_GLTypes.h>

#include <GL/gl.h>

#include <type_traits>

static_assert(std::is_same<vz_GLenum, GLenum>::value, "vz_GLenum must be GLenum");
static_assert(std::is_same<vz_GLbitfield, GLbitfield>::value, "vz_GLbitfield must be GLbitfield");
static_assert(std::is_same<vz_GLuint, GLuint>::value, "vz_GLuint must be GLuint");
static_assert(std::is_same<vz_GLint, GLint>::value, "vz_GLint must be GLint");
static_assert(std::is_same<vz_GLsizei, GLsizei>::value, "vz_GLsizei must be GLsizei");
static_assert(std::is_same<vz_GLboolean, GLboolean>::value, "vz_GLboolean must be GLboolean");
static_assert(std::is_same<vz_GLubyte, GLubyte>::value, "vz_GLubyte must be GLubyte");
static_assert(std::is_same<vz_GLfloat, GLfloat>::value, "vz_GLfloat must be GLfloat");
static_assert(std::is_same<vz_GLdouble, GLdouble>::value, "vz_GLdouble must be GLdouble");
static_assert(sizeof(vz_GLenum) == 4 && sizeof(vz_GLint) == 4 && sizeof(vz_GLfloat) == 4,
              "GL's 32-bit types are 32 bits wide");
