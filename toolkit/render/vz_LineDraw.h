#pragma once

class vz_Model;

// Draws the edges of one model's shape as unlit GL lines in one colour, with
// the model's line width. Called by the graphics engine after the model's
// transform is applied; the engine restores the lighting switch afterwards.
class vz_LineDraw {
public:
    vz_LineDraw() = default;
    virtual ~vz_LineDraw() = default;

    // Array mode submits a face set's whole edge list with one indexed draw.
    void setVertexArrayMode(bool on) { vertexArrayMode = on; }

    // The model must carry a shape. A pick pass draws every edge as its own
    // line under the name edge index * 3 + 1.
    void drawLines(vz_Model* model, bool pickPass);

private:
    void pickLines(vz_Model* model);
    void drawColorLines(vz_Model* model, bool useModelColor);

    bool vertexArrayMode = false;
};
