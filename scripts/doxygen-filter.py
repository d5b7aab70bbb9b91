#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Doxygen input filter for the toolkit's headers.

The headers are commented with plain // lines: a block above a declaration
says what it is, a comment after a member or enumerator says what it holds.
This filter hands both to doxygen as documentation (/// and ///<) and escapes
what doxygen would otherwise read as commands or markup. Section rules
("// --- building ---") stay plain comments. Lines already written for
doxygen (/// or //!) pass unchanged.

A block right above several consecutive declarations (no blank line, comment
line or access label between them) documents each of them: doxygen takes the
block for the first, and every further declaration of the run gets the same
text as a /** ... */ in front of it, on its own first line. A declaration with
a comment of its own after it gets both, the block's text first. A run ends
at a declaration that opens a body it does not close on its line (a class, an
enum, a function written over several lines), so the members inside never
take the block.

The line count is kept, so doxygen's line numbers stay right.

    doxygen-filter.py HEADER      the filtered header on standard output
    doxygen-filter.py --self-test the filter's own cases
"""
import re
import sys

SPECIAL = re.compile(r'([\\@<>&#%$])')
RULE = re.compile(r'^\s*-{2,}')
ACCESS = re.compile(r'^\s*(public|protected|private)\s*:')
INITIALISERS = re.compile(r'\)\s*(noexcept\s*)?:(?!:)')
DECLARATION_SCOPE = re.compile(r'\b(class|struct|union|enum|namespace|extern)\b')


def escape(text):
    return SPECIAL.sub(r'\\\1', text)


def comment_start(line):
    """Index of a // that starts a comment outside string and char literals."""
    quote = None
    i = 0
    while i < len(line) - 1:
        c = line[i]
        if quote:
            if c == '\\':
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in '"\'':
            quote = c
        elif c == '/' and line[i + 1] == '/':
            return i
        i += 1
    return -1


def split(line):
    """(code, comment text after //, or None)."""
    start = comment_start(line)
    if start < 0:
        return line, None
    return line[:start], line[start + 2:]


def convert(line):
    code, rest = split(line)
    if rest is None:
        return line
    if rest.startswith('/') or rest.startswith('!'):
        return line  # already for doxygen
    if RULE.match(rest):
        return line
    if code.strip() == '':
        return code + '///' + escape(rest)
    if code.rstrip().endswith(('{', '}')) and not code.strip().startswith(('enum', 'struct', 'class')):
        return line  # a comment after an inline body or an opening brace
    return code + '///<' + escape(rest)


def depth_change(code):
    """Net ( and { opened by a line of code (string and char literals skipped)."""
    quote = None
    depth = 0
    i = 0
    while i < len(code):
        c = code[i]
        if quote:
            if c == '\\':
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in '"\'':
            quote = c
        elif c in '({':
            depth += 1
        elif c in ')}':
            depth -= 1
        i += 1
    return depth


def group_text(block):
    """The block's text as one line for a /** */ comment, or None when the
    block is not documentation (section rules only, doxygen's own lines)."""
    words = []
    for rest in block:
        if rest.startswith(('/', '!')):
            return None
        if RULE.match(rest):
            continue
        words.append(rest.strip())
    text = ' '.join(w for w in words if w)
    if not text:
        return None
    return escape(text).replace('*/', '* /')


def declarations_after(lines, first):
    """Yields the index of the first line of each declaration of the run
    that starts at lines[first]."""
    i = first
    while i < len(lines):
        stripped = split(lines[i])[0].strip()
        if not stripped or stripped.startswith(('#', '}', ')')) or ACCESS.match(stripped):
            return
        start, depth, text = i, 0, ''
        while True:
            code = split(lines[i])[0]
            depth += depth_change(code)
            text += code + ' '
            if depth < 0:  # the line closes the enclosing body too
                yield start
                return
            if depth == 0 and code.rstrip().endswith((';', '}')):
                break
            # An enumerator ends at its comma; a constructor's initialiser
            # list goes on past its commas to the body.
            if depth == 0 and code.rstrip().endswith(',') and not INITIALISERS.search(text):
                break
            if depth > 0 and '{' in code:
                yield start  # opens a body: its members are not in the run
                return
            i += 1
            following = split(lines[i])[0].strip() if i < len(lines) else ''
            if depth == 0 and (not following or following.startswith('}')):
                yield start  # the last enumerator, or the end of the file
                return
        yield start
        i += 1


def in_bodies(lines):
    """For each line, whether it starts inside a function body or an
    initializer, where comments are about code and document nothing."""
    stack = []  # True for a body of code, False for a class, enum or namespace
    pending = ''  # the code since the last ; { or }
    result = []
    for line in lines:
        result.append(any(stack))
        code = split(line)[0]
        if code.lstrip().startswith('#'):
            continue
        quote = None
        i = 0
        while i < len(code):
            c = code[i]
            if quote:
                if c == '\\':
                    i += 1
                elif c == quote:
                    quote = None
            elif c in '"\'':
                quote = c
            elif c == '{':
                stack.append(not DECLARATION_SCOPE.search(pending)
                             or '(' in pending or '=' in pending)
                pending = ''
            elif c == '}':
                if stack:
                    stack.pop()
                pending = ''
            elif c == ';':
                pending = ''
            else:
                pending += c
            i += 1
        pending += ' '
    return result


LICENCE = re.compile(r'^\s*//\s*SPDX-License-Identifier:')


def filter_lines(lines):
    # The licence line is the file's, not the first declaration's: it goes
    # (as an empty line, so the line numbers stay).
    lines = ['' if LICENCE.match(line) else line for line in lines]
    out = [convert(line) for line in lines]
    body = in_bodies(lines)
    i = 0
    while i < len(lines):
        code, rest = split(lines[i])
        if rest is None or code.strip() or body[i]:
            i += 1
            continue
        block = []
        while i < len(lines):
            code, rest = split(lines[i])
            if rest is None or code.strip():
                break
            block.append(rest)
            i += 1
        text = group_text(block)
        if text is None:
            continue
        for index, start in enumerate(declarations_after(lines, i)):
            if index == 0:
                continue
            line = out[start]
            indent = len(line) - len(line.lstrip())
            out[start] = line[:indent] + '/** ' + text + ' */ ' + line[indent:]
    return out


SELF_TESTS = [
    # The licence line documents nothing.
    ("// SPDX-License-Identifier: MIT\n#pragma once\n// A.\nint a;\n",
     "\n#pragma once\n/// A.\nint a;\n"),
    # A trailing comment documents its member; a block the declaration below.
    ("  // Position in world units.\n  double x;  // east\n",
     "  /// Position in world units.\n  double x;  ///< east\n"),
    # A group: getter and setter share the block.
    ("  // Radius in model units; negative values are taken as 0.\n"
     "  double getRadius() const;\n"
     "  void setRadius(double r);\n",
     "  /// Radius in model units; negative values are taken as 0.\n"
     "  double getRadius() const;\n"
     "  /** Radius in model units; negative values are taken as 0. */ void setRadius(double r);\n"),
    # A blank line ends the run; a member with its own comment gets both.
    ("// Sizes.\nint a;\nint b;  // the second\nint c;\n\nint d;\n",
     "/// Sizes.\nint a;\n/** Sizes. */ int b;  ///< the second\n/** Sizes. */ int c;\n\nint d;\n"),
    # Several lines of block, a declaration over several lines, inline bodies.
    ("  // Scales by f;\n  // 1 <= f.\n  void scale(double f,\n             bool keep);\n"
     "  double get() const { return v; }\n  int n;\n",
     "  /// Scales by f;\n  /// 1 \\<= f.\n  void scale(double f,\n             bool keep);\n"
     "  /** Scales by f; 1 \\<= f. */ double get() const { return v; }\n"
     "  /** Scales by f; 1 \\<= f. */ int n;\n"),
    # A class body is not part of the run started above the class.
    ("// A point.\nstruct P {\n  double x;\n  double y;\n};\n",
     "/// A point.\nstruct P {\n  double x;\n  double y;\n};\n"),
    # An enumerator run inside an enum, the last without a comma.
    ("enum Mode {\n  // Filled faces.\n  kSolid,\n  kSmooth = 2,\n  kFlat\n};\n",
     "enum Mode {\n  /// Filled faces.\n  kSolid,\n  /** Filled faces. */ kSmooth = 2,\n"
     "  /** Filled faces. */ kFlat\n};\n"),
    # Access labels, preprocessor lines and a new comment end a run; rules
    # are not documentation; a template line belongs to its declaration.
    ("  // A.\n  int a;\n public:\n  int b;\n  // --- building ---\n  int c;\n  int d;\n"
     "  // B.\n  template <class T>\n  T f();\n  int g;\n#if X\n  int h;\n#endif\n",
     "  /// A.\n  int a;\n public:\n  int b;\n  // --- building ---\n  int c;\n  int d;\n"
     "  /// B.\n  template <class T>\n  T f();\n  /** B. */ int g;\n#if X\n  int h;\n#endif\n"),
    # A comment closer in the text cannot end the inserted comment.
    ("// a */ b\nint a;\nint b;\n", "/// a */ b\nint a;\n/** a * / b */ int b;\n"),
    # Comments inside an inline body are about its code.
    ("  void f() {\n    // Count.\n    ++n;\n    --m;\n  }\n  int k{0};\n  // K.\n  int a;\n  int b;\n",
     "  void f() {\n    /// Count.\n    ++n;\n    --m;\n  }\n  int k{0};\n  /// K.\n  int a;\n"
     "  /** K. */ int b;\n"),
    # A constructor's initialiser list is one declaration with its body.
    ("  // Copies.\n  A(const A& o)\n      : x(o.x),\n        y(o.y) {}\n  A(A&&) = default;\n",
     "  /// Copies.\n  A(const A& o)\n      : x(o.x),\n        y(o.y) {}\n  /** Copies. */ A(A&&) = default;\n"),
    # The end of the enclosing body ends the run.
    ("struct S {\n  // Members.\n  int a;\n  int b; };\nint c;\n",
     "struct S {\n  /// Members.\n  int a;\n  /** Members. */ int b; };\nint c;\n"),
]


def filter_text(text):
    lines = text.split('\n')
    return '\n'.join(filter_lines(lines))


def self_test():
    failures = 0
    for given, expected in SELF_TESTS:
        got = filter_text(given)
        if got != expected or got.count('\n') != given.count('\n'):
            failures += 1
            print("doxygen-filter self-test failed:\n--- given\n%s--- expected\n%s--- got\n%s"
                  % (given, expected, got))
    print("%d passed, %d failed" % (len(SELF_TESTS) - failures, failures))
    return failures == 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return 0 if self_test() else 1
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], encoding='utf-8') as f:
        sys.stdout.write(filter_text(f.read()))
    return 0


if __name__ == '__main__':
    sys.exit(main())
