// SPDX-License-Identifier: MIT
#include <vz/solid/vz_SolidHistory.h>

#include <utility>

#include <vz/base/vz_Error.h>
#include <vz/solid/vz_Solid.h>

// Turns the steps of an edit into commands and moves those commands between two lists. While a
// transaction is open, the solid's capture pointer refers to the step list of the outermost
// transaction, and inner ones find that list through it. The outermost commit clears the pointer
// and passes the list to push, which files it as the newest entry of done. undo and redo carry
// whole commands between done and undone, and refuse to run while capture is set.
vz_SolidHistory::vz_SolidHistory(vz_Solid* solid, int maxCommands)
    : solid(solid), maxCommands(maxCommands < 1 ? 1 : maxCommands) {
    if (solid && solid->history) {
        putError("vz_SolidHistory", "vz_SolidHistory", 1, "Solid Error: the solid already has a history.");
        // With the pointer dropped, the destructor leaves the other history's link in the solid
        // alone.
        this->solid = nullptr;
    } else if (solid) {
        solid->history = this;
    }
}

vz_SolidHistory::~vz_SolidHistory() {
    if (solid) solid->history = nullptr;
}

void vz_SolidHistory::setMaxCommands(int count) {
    maxCommands = count < 1 ? 1 : count;
    while (static_cast<int>(done.size()) > maxCommands) done.pop_front();
}

void vz_SolidHistory::push(const std::string& name, std::vector<vz_EulerStep>&& steps) {
    if (steps.empty()) return;
    undone.clear();
    done.push_back(Command{name, std::move(steps)});
    while (static_cast<int>(done.size()) > maxCommands) done.pop_front();
}

bool vz_SolidHistory::undo() {
    if (!canUndo() || solid->capture) return false;
    Command c = std::move(done.back());
    done.pop_back();
    // Each step was applied to the state its predecessors left, so steps 1, 2, 3 are undone as 3,
    // 2, 1.
    for (auto s = c.steps.rbegin(); s != c.steps.rend(); ++s) solid->undoStep(*s);
    undone.push_back(std::move(c));
    return true;
}

bool vz_SolidHistory::redo() {
    if (!canRedo() || solid->capture) return false;
    Command c = std::move(undone.back());
    undone.pop_back();
    for (vz_EulerStep& s : c.steps) solid->redoStep(s);
    done.push_back(std::move(c));
    return true;
}

void vz_SolidHistory::clear() {
    done.clear();
    undone.clear();
}

// --- transactions ------------------------------------------------------------

vz_SolidTransaction::vz_SolidTransaction(vz_Solid* solid, const std::string& name)
    : solid(solid), name(name), outer(solid ? solid->capture : nullptr) {
    if (!solid) {
        open = false;
        return;
    }
    if (outer) {
        // If the outer list already holds 5 steps, first is 5 and a rollback here stops once 5
        // remain.
        first = outer->size();
    } else {
        solid->capture = &steps;
    }
}

vz_SolidTransaction::~vz_SolidTransaction() {
    if (open) rollback();
}

void vz_SolidTransaction::commit() {
    if (!open) return;
    open = false;
    if (outer) return;  // the steps stay with the enclosing transaction
    // The solid must stop pointing at steps, which dies with this transaction.
    solid->capture = nullptr;
    if (solid->history) solid->history->push(name, std::move(steps));
    steps.clear();
}

void vz_SolidTransaction::reserve(std::size_t moreSteps) {
    if (!open) return;
    std::vector<vz_EulerStep>& list = outer ? *outer : steps;
    list.reserve(list.size() + moreSteps);
}

void vz_SolidTransaction::rollback() {
    if (!open) return;
    open = false;
    std::vector<vz_EulerStep>& list = outer ? *outer : steps;
    while (list.size() > first) {
        solid->undoStep(list.back());
        list.pop_back();
    }
    if (!outer) solid->capture = nullptr;
}
