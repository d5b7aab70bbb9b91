// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/solid/vz_SolidStep.h>

class vz_Solid;

// The undo/redo history of one solid. Every edit of the solid while the
// history is attached is a command: a single Euler operator or vertex move,
// or all the steps of one transaction (vz_SolidTransaction, which every
// editing operation of vz_SolidEdit opens). Undo runs the inverse operators
// of the newest command in reverse order and restores what the steps noted,
// so undoing back to the start gives the identical solid, ids included;
// redo runs the operators again. Each costs the size of the command, not of
// the solid. A new command drops the commands undone before it. The history
// keeps at most getMaxCommands() commands and drops the oldest beyond.
//
// The history attaches itself to the solid (one history per solid; a second
// one is refused and stays detached) and detaches when destroyed. A solid
// destroyed first detaches the history; rebuilding or clearing the solid
// clears it.
class VZ_EXPORT vz_SolidHistory {
public:
    // Attaches to solid, keeping at most maxCommands commands (values below 1
    // count as 1). A solid that already has a history is refused with a report
    // (class vz_SolidHistory, code 1) and this one stays detached, as it does
    // for a null solid. Destroying the history detaches it from its solid.
    explicit vz_SolidHistory(vz_Solid* solid, int maxCommands = kDefaultMaxCommands);
    ~vz_SolidHistory();
    vz_SolidHistory(const vz_SolidHistory&) = delete;
    vz_SolidHistory& operator=(const vz_SolidHistory&) = delete;

    // Commands kept when the constructor is given no other bound.
    static constexpr int kDefaultMaxCommands = 100;

    // False once the solid is destroyed or when attaching was refused. The
    // solid is the one whose edits are recorded; null when detached.
    bool isAttached() const { return solid != nullptr; }
    const vz_Solid* getSolid() const { return solid; }

    // The most commands kept, at least 1 (smaller values count as 1); a bound
    // below the commands kept drops the oldest at once.
    void setMaxCommands(int count);
    int getMaxCommands() const { return maxCommands; }

    // Commands undo and redo can run. canUndo and canRedo are false as well
    // once the history is detached.
    int getUndoCount() const { return static_cast<int>(done.size()); }
    int getRedoCount() const { return static_cast<int>(undone.size()); }
    bool canUndo() const { return solid && !done.empty(); }
    bool canRedo() const { return solid && !undone.empty(); }
    // Names of the next command to undo or redo: the editing operation's name,
    // or empty for a single operator.
    std::string getUndoName() const { return done.empty() ? std::string() : done.back().name; }
    std::string getRedoName() const { return undone.empty() ? std::string() : undone.back().name; }

    // undo runs the newest command's inverse operators, redo the newest
    // undone command again. False, the solid unchanged, when there is nothing
    // to undo (or redo), when detached, or while a transaction is open on the
    // solid.
    bool undo();
    bool redo();
    // Drops every command; the solid stays as it is.
    void clear();

private:
    friend class vz_Solid;
    friend class vz_SolidTransaction;
    struct Command {
        std::string name;
        std::vector<vz_EulerStep> steps;
    };
    // A finished edit; clears the redo list and keeps the size bound.
    void push(const std::string& name, std::vector<vz_EulerStep>&& steps);
    void detach() { solid = nullptr; }

    vz_Solid* solid;  // not owned: the solid detaches the history when it dies
    int maxCommands;
    std::deque<Command> done;     // oldest first
    std::vector<Command> undone;  // the next to redo last
};

// Groups every step applied to the solid while it is open into one command of
// the solid's history. A transaction not committed when it ends (a failed
// edit) undoes its steps, leaving the solid as it was. Transactions nest: an
// inner one adds its steps to the outer one.
class VZ_EXPORT vz_SolidTransaction {
public:
    // Opens on solid; name becomes the command's name in the history. A null
    // solid gives a transaction that does nothing.
    vz_SolidTransaction(vz_Solid* solid, const std::string& name);
    ~vz_SolidTransaction();  // rolls back unless committed
    vz_SolidTransaction(const vz_SolidTransaction&) = delete;
    vz_SolidTransaction& operator=(const vz_SolidTransaction&) = delete;

    // commit ends the transaction keeping its steps: the outermost one hands
    // them to the solid's history as one command (none when no step was made
    // or no history is attached), an inner one leaves them to the one around it.
    // rollback undoes the steps made since it opened. Either one closes the
    // transaction; later calls do nothing.
    void commit();
    void rollback();
    // Room for this many more steps, so an edit that knows its size records
    // them without regrowing the list.
    void reserve(std::size_t moreSteps);

private:
    vz_Solid* solid;  // not owned
    std::string name;
    std::vector<vz_EulerStep> steps;  // used when this is the outermost transaction
    std::vector<vz_EulerStep>* outer;  // not owned: the enclosing transaction's steps, or null
    std::size_t first = 0;             // this transaction's first step in *outer
    bool open = true;
};
