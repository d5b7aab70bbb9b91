// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_ModelWriters.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>

#include <vz/base/vz_Error.h>
#include <vz/material/vz_Material.h>
#include <vz/fileio/vz_AtomicFile.h>
#include <vz/fileio/vz_FaceSetExport.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/solid/vz_SolidTessellation.h>

namespace {

// Below this largest diffuse component a material counts as black, and its
// MQO colour is written as white rather than divided by almost nothing.
constexpr double kBlackDiffuse = 0.0001;

// A model file on its way out: the bytes go to a temporary file that takes
// the target's place only when every write, the flush and the close
// succeeded (vz_AtomicFile), so a failed write leaves the old file whole.
// The first failed call is remembered; the later ones cost nothing more
// than stdio's sticky error.
class TextFile {
public:
    // Writes a face set, or a solid converted to one, as VRML 2.0, ASCII STL, DXF or MQO text. A
    // write runs in a fixed order: Source supplies the shape, TextFile opens the output, the text
    // is put in file order, and close commits it and gives the result. The shape is obtained
    // before the file is opened, so a missing shape touches nothing on disk. MQO differs in that
    // collectLines first gathers the material, vertex and face text in members. The free functions
    // at the end each run one write on a temporary writer.
    TextFile(const std::string& name, const char* className) : file(name, className, "write") {}

    // The writers test this before their first put and return false without writing when it does
    // not hold.
    bool isOpen() const { return file.isOpen(); }

    void put(const char* text) {
        // errno is read straight after the failing call, before another library call can change
        // it. The writers do not test each put; the failure shows up in the result of close.
        if (std::fputs(text, file.file()) == EOF) file.markFailed(errno);
    }
    // prefix, text and a newline, as print("<prefix>%s\n", text) would write
    // them, without parsing a format for every line.
    void putLine(const char* prefix, const std::string& text) {
        put(prefix);
        putBlock(text);
        if (std::fputc('\n', file.file()) == EOF) file.markFailed(errno);
    }
    // Written by length and without format parsing, so percent signs in the text come out
    // unchanged.
    void putBlock(const std::string& text) { file.write(text.data(), text.size()); }
    void print(const char* format, ...) VZ_PRINTF_FORMAT(2, 3) {
        va_list args;
        va_start(args, format);
        // vfprintf returns a negative value on failure and otherwise the number of characters, so
        // 0 is not an error.
        if (std::vfprintf(file.file(), format, args) < 0) file.markFailed(errno);
        va_end(args);
    }

    // True when everything written reached the file and it replaced the
    // target; reported otherwise.
    bool close() { return file.commit(); }

private:
    vz_AtomicFile file;
};

std::string format(const char* fmt, ...) VZ_PRINTF_FORMAT(1, 2);
std::string format(const char* fmt, ...) {
    // Lines are short: one pass into a stack buffer covers them, and only a
    // longer text is formatted a second time at its full length.
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy, made beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    std::string text;
    // vsnprintf returns the full length wanted, not what it stored. A length of 256 is already too
    // long, because the terminating null needs a place in the buffer. Zero or a negative result
    // leaves the text empty.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        text.assign(buffer, static_cast<std::size_t>(length));
    } else if (length > 0) {
        // One extra character makes room for the null that vsnprintf writes, and the second resize
        // removes it: a text of 300 characters is formatted into 301 and cut back to 300.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), fmt, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

// Appends one formatted line to a text block: formatted on the stack, so the
// block is the only allocation (and grows geometrically).
void appendLine(std::string& block, const char* fmt, ...) VZ_PRINTF_FORMAT(2, 3);
// Works as format does, but a long line is formatted straight into the end of the block. The
// newline must be part of fmt, as none is added here.
void appendLine(std::string& block, const char* fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        block.append(buffer, static_cast<std::size_t>(length));
    } else if (length > 0) {
        const std::size_t at = block.size();
        // With 100 characters in the block and a line of 300, the block grows to 401, the null
        // lands at index 400, and the last resize cuts the block to 400.
        block.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&block[at], static_cast<std::size_t>(length) + 1, fmt, again);
        block.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

// The face set a writer writes: the one it was made for, or one converted
// from its solid and kept for the length of the write.
class Source {
public:
    // The face set wins when both are given. If there is neither, or the solid cannot be
    // converted, shape stays null and the writers return false.
    Source(const vz_IndexFaceSet* faceSet, const vz_Solid* solid) : shape(faceSet) {
        if (!shape && solid) {
            converted = std::make_unique<vz_IndexFaceSet>();
            if (vz_solidToFaceSet(*solid, *converted)) shape = converted.get();
        }
    }
    // The pointer may lead into converted, so it must not be used after this Source is gone.
    const vz_IndexFaceSet* get() const { return shape; }

private:
    std::unique_ptr<vz_IndexFaceSet> converted;  // only for a solid
    const vz_IndexFaceSet* shape;                // not owned, or converted
};

double largestComponent(const vz_Color& c) {
    // The casts give the initializer list a single type, which std::max needs to deduce its
    // result.
    return std::max({static_cast<double>(c.getR()), static_cast<double>(c.getG()),
                     static_cast<double>(c.getB())});
}

}  // namespace

// --- VRML 2.0 ---------------------------------------------------------------

bool vz_VRMLOut::write(const std::string& fileName, const vz_Material* material, bool) {
    return writeFile(fileName, nullptr, nullptr, material);
}

bool vz_VRMLOut::write(const std::string& fileName, const std::vector<double>& keyTimes,
                       const std::vector<vz_Vector>& keyPositions, const vz_Material* material,
                       bool) {
    return writeFile(fileName, &keyTimes, &keyPositions, material);
}

bool vz_VRMLOut::writeFile(const std::string& fileName, const std::vector<double>* keyTimes,
                           const std::vector<vz_Vector>* keyPositions,
                           const vz_Material* material) {
    const Source source(faceSet, solid);
    const vz_IndexFaceSet* shape = source.get();
    if (!shape) return false;
    TextFile out(fileName, "vz_VRMLOut");
    if (!out.isOpen()) return false;
    // Both lists are needed: the interpolator, the time sensor and the routes are written together
    // or not at all, since the routes name the other two.
    const bool animated = keyTimes && keyPositions;

    out.put("#VRML V2.0 utf8\n\n");
    out.put("Transform {\n");
    out.put("\tchildren [\n");

    out.put("\t\tDirectionalLight {\n");
    out.put("\t\t\tambientIntensity 1.0\n");
    out.put("\t\t\tdirection -1.0 -1.0 1.0\n");
    out.put("\t\t}\n\n");

    out.put("\t\tNavigationInfo {\n");
    out.put("\t\t\tspeed 5.0\n");
    out.put("\t\t\ttype \"EXAMINE\"\n");
    out.put("\t\t}\n\n");

    if (animated) {
        out.put("\t\tDEF CI CoordinateInterpolator {\n");
        out.put("\t\t\tkey [\n");
        // The keys are compared with the sensor's fraction, which runs from 0 to 1 over a cycle,
        // so they are fractions and not seconds.
        for (std::size_t i = 0; i < keyTimes->size(); ++i) {
            out.print("\t\t\t\t%f%s\n", (*keyTimes)[i], i + 1 < keyTimes->size() ? "," : "");
        }
        out.put("\t\t\t]\n");
        out.put("\t\t\tkeyValue [\n");
        // The positions go out as one flat list. VRML reads them as a full set of points for each
        // key, so 3 keys for a shape of 8 vertices go with 24 positions, all of the first key's
        // coming first.
        for (std::size_t i = 0; i < keyPositions->size(); ++i) {
            const vz_Vector& p = (*keyPositions)[i];
            out.print("\t\t\t\t%f %f %f%s\n", p.x, p.y, p.z,
                      i + 1 < keyPositions->size() ? "," : "");
        }
        out.put("\t\t\t]\n");
        out.put("\t\t}\n");
    }

    out.put("\t\tShape {\n");
    if (material) {
        const vz_Color& a = *material->getAmbient();
        const vz_Color& d = *material->getDiffuse();
        const vz_Color& s = *material->getSpecular();
        const vz_Color& e = *material->getEmission();
        out.put("\t\t\tappearance Appearance {\n");
        out.put("\t\t\t\tmaterial Material {\n");
        // VRML has a single ambient intensity, not a colour, so the three components are averaged:
        // (0.2, 0.4, 0.6) gives 0.4.
        out.print("\t\t\t\t\tambientIntensity\t%f\n",
                  (static_cast<double>(a.getR()) + a.getG() + a.getB()) / 3.0);
        out.print("\t\t\t\t\tdiffuseColor\t%f %f %f\n", d.getR(), d.getG(), d.getB());
        out.print("\t\t\t\t\tspecularColor\t%f %f %f\n", s.getR(), s.getG(), s.getB());
        out.print("\t\t\t\t\temissiveColor\t%f %f %f\n", e.getR(), e.getG(), e.getB());
        // VRML shininess runs from 0 to 1, so the value is scaled by the material's maximum; a
        // shininess of kMaxShininess is written as 1.
        out.print("\t\t\t\t\tshininess\t%f\n", material->getShininess() / kMaxShininess);
        out.put("\t\t\t\t}\n\t\t\t}\n");
    }

    out.put("\t\t\tgeometry IndexedFaceSet {\n");
    // The name C is what the route at the end of the file sends the interpolated points to, so the
    // two must match.
    out.put("\t\t\t\tcoord DEF C Coordinate {\n");
    out.put("\t\t\t\t\tpoint [\n");
    const int vertices = shape->getVertexCount();
    // Vertices are written in index order, because coordIndex below refers to them by their
    // position in this list, from 0.
    for (int v = 0; v < vertices; ++v) {
        const vz_Vector p = shape->getVertexPosition(v);
        out.print("\t\t\t\t\t\t%f %f %f%s\n", p.x, p.y, p.z, v + 1 < vertices ? "," : "");
    }
    out.put("\t\t\t\t\t]\n");
    out.put("\t\t\t\t}\n");

    out.put("\t\t\t\tcoordIndex [\n");
    const int faces = shape->getFaceCount();
    const int corners = shape->getCornerCount();
    for (int f = 0; f < faces; ++f) {
        out.put("\t\t\t\t\t\t");
        // A triangle becomes "0, 1, 2, -1": the -1 closes the face, which is how a reader tells
        // where the next one starts.
        for (int k = 0; k < corners; ++k) out.print("%d, ", shape->getFaceVertex(f, k));
        out.put(f + 1 < faces ? "-1,\n" : "-1\n");
    }
    out.put("\t\t\t\t]\n");

    out.put("\t\t\t\tcolorPerVertex TRUE\n");
    out.put("\t\t\t\tconvex TRUE\n");
    out.put("\t\t\t}\n");
    out.put("\t\t}\n");

    if (animated) {
        out.put("\t\tDEF TS TimeSensor {\n");
        out.put("\t\t\tcycleInterval 5.0\n");
        out.put("\t\t\tloop TRUE\n");
        out.put("\t\t}\n");
    }

    out.put("\t]\n");
    out.put("}\n");

    // The routes come after the nodes they name. On each tick the sensor's fraction goes to the
    // interpolator, and the points it computes go to the Coordinate node, so the shape moves
    // through its keys in 5 seconds and repeats.
    if (animated) {
        out.put("ROUTE CI.value_changed TO C.point\n");
        out.put("ROUTE TS.fraction_changed TO CI.set_fraction\n");
    }
    return out.close();
}

// --- ASCII STL ----------------------------------------------------------------

bool vz_STLOut::write(const std::string& fileName) {
    const Source source(faceSet, solid);
    const vz_IndexFaceSet* shape = source.get();
    if (!shape) return false;
    TextFile out(fileName, "vz_STLOut");
    if (!out.isOpen()) return false;

    out.put("solid design\n");
    const int faces = shape->getFaceCount();
    const int corners = shape->getCornerCount();
    // The test on corners keeps the reads of corners 0 and 1 from running on a face set without
    // full triangles; the file then holds only its first and last line.
    for (int f = 0; corners >= 3 && f < faces; ++f) {
        // STL knows only triangles: a quadrilateral goes out as the two
        // facets 0 1 2 and 0 2 3, or no reader could take the file.
        const vz_Vector first = shape->getVertexPosition(shape->getFaceVertex(f, 0));
        vz_Vector previous = shape->getVertexPosition(shape->getFaceVertex(f, 1));
        // Goes round the face as a fan from corner 0. For four corners, last = 2 gives the facet 0
        // 1 2 and last = 3 gives 0 2 3; a triangle takes the first step only.
        for (int last = 2; last < corners; ++last) {
            const vz_Vector& a = first;
            const vz_Vector& b = previous;
            const vz_Vector c = shape->getVertexPosition(shape->getFaceVertex(f, last));
            // The normal follows the corner order by the right-hand rule: (0,0,0), (1,0,0),
            // (1,1,0) gives (1,0,0) x (0,1,0) = (0,0,1). Swapping the operands would turn the
            // facet's normal inwards for an outward face.
            vz_Vector normal = cross(b - a, c - b);
            normal.unitize();  // a degenerate facet keeps its (near) null normal
            out.print(" facet normal %e %e %e\n", normal.x, normal.y, normal.z);
            out.put("  outer loop\n");
            for (const vz_Vector* p : {&a, &b, &c}) {
                // The exponent form keeps the leading digits of very small coordinates, where %f
                // would write 0.0000001 as 0.000000.
                out.print("   vertex %e %e %e\n", p->x, p->y, p->z);
            }
            out.put("  endloop\n");
            out.put(" endfacet\n");
            // This has to come last in the loop: b is a reference to previous, so an earlier
            // assignment would change the facet being written.
            previous = c;
        }
    }
    out.put("endsolid design\n");
    return out.close();
}

// --- DXF ----------------------------------------------------------------------

bool vz_DXFOut::write(const std::string& fileName, bool triangles) {
    const Source source(faceSet, solid);
    const vz_IndexFaceSet* shape = source.get();
    if (!shape) return false;
    TextFile out(fileName, "vz_DXFOut");
    if (!out.isOpen()) return false;

    // DXF text is a sequence of pairs, a group code on one line and its value on the next. Each
    // code written here must be followed by exactly one value line, or a reader loses step for the
    // rest of the file.
    out.put(" 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Vezarin ToolKit\n");
    const int faces = shape->getFaceCount();
    const int corners = shape->getCornerCount();
    for (int f = 0; f < faces; ++f) {
        out.put(" 0\n3DFACE\n 8\nlayer1\n");
        for (int k = 0; k < corners; ++k) {
            const vz_Vector p = shape->getVertexPosition(shape->getFaceVertex(f, k));
            // The corner number is the second digit of the group code: corner 0 uses 10, 20 and 30
            // for x, y and z, and corner 3 uses 13, 23 and 33.
            out.print(" 1%d\n%f\n 2%d\n%f\n 3%d\n%f\n", k, p.x, k, p.y, k, p.z);
        }
        // A 3DFACE has four corners, and a triangle is expressed by repeating the third as the
        // fourth. With triangles set, the fourth corner is left out and just three are written.
        if (corners == 3 && !triangles) {
            const vz_Vector p = shape->getVertexPosition(shape->getFaceVertex(f, 2));
            out.print(" 13\n%f\n 23\n%f\n 33\n%f\n", p.x, p.y, p.z);
        }
    }
    out.put(" 0\nENDSEC\n 0\nEOF\n");
    return out.close();
}

// --- MQO ----------------------------------------------------------------------

void vz_MQOOut::collectLines(const vz_IndexFaceSet& mesh) {
    const vz_IndexFaceSet* shape = &mesh;
    // The blocks are members and appendLine adds to them, so without clearing, a second write from
    // the same writer would repeat the first one's text.
    materialLines.clear();
    vertexBlock.clear();
    faceBlock.clear();

    const int materials = shape->getPaletteSize();
    for (int i = 0; i < materials; ++i) {
        const vz_Material& m = *shape->getMaterial(i);
        const vz_Color& diffuse = *m.getDiffuse();
        // MQO stores a colour and separate strengths, so each material colour is reduced to its
        // largest component, and only the diffuse one also supplies the hue.
        const double dif = largestComponent(diffuse);
        const double amb = largestComponent(*m.getAmbient());
        const double emi = largestComponent(*m.getEmission());
        const double spc = largestComponent(*m.getSpecular());
        double r = 1.0, g = 1.0, b = 1.0;
        if (dif > kBlackDiffuse) {
            // A diffuse colour of (0.4, 0.2, 0.1) gives dif 0.4 and col (1, 0.5, 0.25);
            // multiplying them restores the colour. The cap holds col to at most 1.
            r = std::min(diffuse.getR() / dif, 1.0);
            g = std::min(diffuse.getG() / dif, 1.0);
            b = std::min(diffuse.getB() / dif, 1.0);
        }
        // One line goes in for each palette entry, in palette order, because the M() index of a
        // face counts these lines from 0.
        materialLines.push_back(
            format("\"mate%d\" col(%.3f %.3f %.3f %.3f) dif(%.3f) amb(%.3f) emi(%.3f) "
                   "spc(%.3f) power(%.2f)",
                   i, r, g, b, m.getAlpha(), dif, amb, emi, spc, m.getShininess()));
    }

    const int vertices = shape->getVertexCount();
    // "\t\t" and three "%.4f" of a few digits: a guess that spares most regrowth.
    vertexBlock.reserve(static_cast<std::size_t>(vertices) * 32);
    for (int v = 0; v < vertices; ++v) {
        const vz_Vector p = shape->getVertexPosition(v);
        // Four decimals are kept, so 1.23456 goes out as 1.2346.
        appendLine(vertexBlock, "\t\t%.4f %.4f %.4f\n", p.x, p.y, p.z);
    }

    // Metasequoia runs the corners of a front face the other way round.
    const int faces = shape->getFaceCount();
    const int corners = shape->getCornerCount();
    faceBlock.reserve(static_cast<std::size_t>(faces) * 32);
    for (int f = 0; f < faces; ++f) {
        int c[4] = {0, 0, 0, 0};
        for (int k = 0; k < corners; ++k) c[k] = shape->getFaceVertex(f, k);
        // Without a material chunk there is no index to refer to, so the faces are marked -1, for
        // no material.
        const int material = materialLines.empty() ? -1 : shape->getFaceMaterialID(f);
        if (corners == 3) {
            // A triangle with vertices 5, 6, 7 is written as V(7 6 5). The leading number is the
            // corner count and must agree with the indices in V().
            appendLine(faceBlock, "\t\t3 V(%d %d %d) M(%d)\n", c[2], c[1], c[0], material);
        } else if (corners == 4) {
            appendLine(faceBlock, "\t\t4 V(%d %d %d %d) M(%d)\n", c[3], c[2], c[1], c[0], material);
        }
    }
}

bool vz_MQOOut::write(const std::string& fileName) {
    // Checked before opening, so an existing file is not truncated for nothing.
    const Source source(faceSet, solid);
    const vz_IndexFaceSet* shape = source.get();
    if (!shape) return false;
    // Fills materialLines, vertexBlock and faceBlock, which the rest of this method only copies
    // out.
    collectLines(*shape);
    TextFile out(fileName, "vz_MQOOut");
    if (!out.isOpen()) return false;

    out.put("Metasequoia Document\n");
    out.put("Format Text Ver 1.0\n\n");
    // An empty palette leaves out the whole chunk, in step with the -1 that collectLines then
    // gives to the faces.
    if (!materialLines.empty()) {
        out.print("Material %d {\n", static_cast<int>(materialLines.size()));
        for (const std::string& line : materialLines) out.putLine("\t", line);
        out.put("}\n");
    }
    out.put("Object \"obj1\" {\n");
    // The counts in the chunk headers come from the same shape as the blocks, so they match the
    // lines that follow as long as the face set is not changed during the write.
    out.print("\tvertex %d {\n", shape->getVertexCount());
    out.putBlock(vertexBlock);
    out.put("\t}\n");
    out.print("\tface %d {\n", shape->getFaceCount());
    out.putBlock(faceBlock);
    out.put("\t}\n");
    out.put("}\n");
    out.put("Eof\n");
    // The target file is replaced only here, so this result, and not the puts before it, tells
    // whether the model was saved.
    return out.close();
}

// --- the face set's export operations ----------------------------------------

bool vz_writeFaceSetVRML(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                         const vz_Material* material, bool triangles) {
    // The temporary writer takes the address of the caller's face set and lasts until the write
    // has returned, so the face set only has to live through this call.
    return vz_VRMLOut(&faceSet).write(fileName, material, triangles);
}

bool vz_writeFaceSetVRML(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                         const std::vector<double>& keyTimes,
                         const std::vector<vz_Vector>& keyPositions,
                         const vz_Material* material, bool triangles) {
    // The key times and positions are passed on by reference and read while the file is being
    // written.
    return vz_VRMLOut(&faceSet).write(fileName, keyTimes, keyPositions, material, triangles);
}

bool vz_writeFaceSetSTL(const vz_IndexFaceSet& faceSet, const std::string& fileName) {
    return vz_STLOut(&faceSet).write(fileName);
}

bool vz_writeFaceSetDXF(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                        bool triangles) {
    // The triangles flag decides whether a three-cornered face goes out with three corners or with
    // its third one repeated.
    return vz_DXFOut(&faceSet).write(fileName, triangles);
}

bool vz_writeFaceSetMQO(const vz_IndexFaceSet& faceSet, const std::string& fileName) {
    return vz_MQOOut(&faceSet).write(fileName);
}
