#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Marks the toolkit's public API with VZ_EXPORT.

The shared libraries are built with hidden default visibility, so only what
carries VZ_EXPORT (base/vz_Export.h) is exported. This script adds the mark,
and the include of base/vz_Export.h, to every header under the given folders:

  * class and struct definitions at namespace scope that have members defined
    out of line (a member function declared without a body, a static data
    member or anything virtual, whose vtable and type information must be
    shared);
  * free function declarations (without a body) at namespace scope;
  * `extern` variable declarations.

Forward declarations, templates, inline, static and constexpr functions,
typedefs, enums, members of anonymous namespaces and anything already marked
are left alone, so running it again changes nothing. A function that is only
declared as a friend inside a class gets no mark: declare it at namespace
scope too (the shared build's link shows any that are missing).

  mark-exports.py [--check] [--self-test] DIR...

--check changes no file and exits 1 naming the headers that would change.
"""

import os
import re
import sys

MARK = "VZ_EXPORT"
EXPORT_HEADER = "vz/base/vz_Export.h"
INCLUDE_LINE = '#include <%s>' % EXPORT_HEADER

# Words that make a namespace-scope declaration something other than an
# exported free function.
SKIP_FUNCTION_WORDS = {"typedef", "using", "template", "friend", "static", "inline",
                       "constexpr", "consteval", "namespace", "class", "struct",
                       "union", "enum", "static_assert", "extern", "return"}


def _scan(text):
    """Yields (offset, char) for each character outside comments, string and
    character literals and preprocessor lines; a literal is yielded as one
    placeholder character so its braces and semicolons do not count."""
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 2
                    continue
                if text.startswith("/*", i):
                    end = text.find("*/", i + 2)
                    i = n if end < 0 else end + 2
                    continue
                i += 1
            continue
        line_start = False
        if c == "\n":
            line_start = True
            yield i, " "
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            yield i - 1, " "
        elif c in "\"'":
            # Raw strings are not used in headers; ordinary literals are skipped.
            start = i
            i += 1
            while i < n and text[i] != c:
                i += 2 if text[i] == "\\" else 1
            i += 1
            yield start, "0"
        else:
            yield i, c
            i += 1


class _Statement:
    def __init__(self):
        self.start = None  # offset of the first significant character
        self.chars = []
        self.parens = 0  # open parentheses: braces inside them are default arguments

    def add(self, offset, c):
        if self.start is None:
            if c.isspace():
                return
            self.start = offset
        if c == "(":
            self.parens += 1
        elif c == ")":
            self.parens -= 1
        self.chars.append(c)

    def text(self):
        return re.sub(r"\s+", " ", "".join(self.chars)).strip()


def _words(text):
    return re.findall(r"[A-Za-z_]\w*", text)


def _class_head(text):
    """For `class|struct NAME ...` (a definition head), the match of the keyword
    and name; None for anything else (templates, enums, variables...)."""
    m = re.match(r"(?:(?:\[\[[^\]]*\]\]|alignas\([^)]*\))\s*)*(class|struct)\s+"
                 r"(?:(?:\[\[[^\]]*\]\]|__attribute__\(\(.*?\)\))\s*)*"
                 r"([A-Za-z_]\w*)\s*(?:final\s*)?(?::.*)?$", text)
    return m


def _member_is_out_of_line(text):
    words = _words(text)
    if not words:
        return False
    if words[0] in ("typedef", "using", "friend", "static_assert", "enum"):
        return False
    if "virtual" in words:
        return True
    if words[0] == "static" and not ({"constexpr", "inline"} & set(words)):
        return True  # a static data member or static member function
    if "(" in text and not re.search(r"=\s*(default|delete)\s*$", text):
        # A function declared here and defined elsewhere (or pure).
        return True
    return False


def _is_free_function(text):
    words = _words(text)
    if not words or "(" not in text:
        return False
    if words[0] in SKIP_FUNCTION_WORDS or MARK in words:
        return False
    if re.search(r"=\s*(default|delete)\s*$", text):
        return False
    head = text.split("(", 1)[0]
    if "=" in head and "operator" not in head:  # a variable initialised by a call
        return False
    # A name must stand before the first parenthesis (a declarator), after a type.
    return len(_words(head)) >= 2 or "operator" in head


def find_marks(text):
    """Offsets at which MARK + ' ' must be inserted, in ascending order."""
    marks = []
    # Stack of open blocks: ("ns", anonymous) | ("class", info) | ("other",)
    stack = []
    stmt = _Statement()

    def at_namespace_scope():
        return all(kind[0] == "ns" for kind in stack)

    def in_anonymous_namespace():
        return any(kind[0] == "ns" and kind[1] for kind in stack)

    for offset, c in _scan(text):
        if c not in "{};" or (c in "{}" and stmt.parens > 0):
            stmt.add(offset, c)
            continue
        s = stmt.text()
        top = stack[-1] if stack else None
        if c == "{":
            if at_namespace_scope():
                words = _words(s)
                head = _class_head(s)
                if words[:1] == ["namespace"] or s.startswith("extern 0"):
                    stack.append(("ns", words == ["namespace"]))
                elif head and MARK not in words:
                    stack.append(("class", {"at": stmt.start + head.start(2),
                                            "out_of_line": False,
                                            "skip": in_anonymous_namespace()}))
                elif head:
                    stack.append(("class", {"at": None, "out_of_line": False, "skip": True}))
                else:
                    stack.append(("other",))
            elif top[0] == "class":
                stack.append(("other",))  # an inline body, a nested type, an initialiser
            else:
                stack.append(("other",))
        elif c == "}":
            if stack:
                kind = stack.pop()
                if kind[0] == "class":
                    info = kind[1]
                    if info["at"] is not None and info["out_of_line"] and not info["skip"]:
                        marks.append(info["at"])
        else:  # ';'
            if top is not None and top[0] == "class":
                if _member_is_out_of_line(s):
                    top[1]["out_of_line"] = True
            elif at_namespace_scope() and not in_anonymous_namespace() and s:
                words = _words(s)
                if words[:1] == ["extern"] and len(words) >= 3 and MARK not in words \
                        and not s.startswith("extern 0"):
                    marks.append(stmt.start + len("extern "))
                elif _is_free_function(s):
                    marks.append(stmt.start)
        stmt = _Statement()
    return sorted(marks)


def add_include(text):
    if INCLUDE_LINE in text:
        return text
    lines = text.split("\n")
    # With the toolkit's own includes (the first <vz/...> one, kept in order
    # as the base floor comes first); after the system includes when there
    # are none; after `#pragma once` when there are no includes at all.
    quoted = [i for i, l in enumerate(lines) if l.startswith('#include <vz/')]
    system = [i for i, l in enumerate(lines)
              if l.startswith("#include <") and not l.startswith("#include <vz/")]
    if quoted:
        lines.insert(quoted[0], INCLUDE_LINE)
    elif system:
        lines[system[-1] + 1:system[-1] + 1] = ["", INCLUDE_LINE]
    else:
        pragma = next((i for i, l in enumerate(lines) if l.strip() == "#pragma once"), -1)
        lines[pragma + 1:pragma + 1] = ["", INCLUDE_LINE]
    return "\n".join(lines)


def mark_text(text, include=True):
    marks = find_marks(text)
    for at in reversed(marks):
        text = text[:at] + MARK + " " + text[at:]
    if include and (marks or MARK in text):
        text = add_include(text)
    return text


def headers(dirs):
    for d in dirs:
        for root, _, files in os.walk(d):
            for name in sorted(files):
                if name.endswith(".h") and name != "vz_Export.h":
                    yield os.path.join(root, name)


SELF_TESTS = [
    # (header text, expected marked text)
    ("void f(int a);\n", "VZ_EXPORT void f(int a);\n"),
    ("VZ_EXPORT void f(int a);\n", "VZ_EXPORT void f(int a);\n"),
    ("inline int g() { return 1; }\nconstexpr int h() { return 2; }\nstatic void s();\n",
     "inline int g() { return 1; }\nconstexpr int h() { return 2; }\nstatic void s();\n"),
    ("class A;\nstruct B;\n", "class A;\nstruct B;\n"),
    ("class A : public B {\npublic:\n    void f();\n};\n",
     "class VZ_EXPORT A : public B {\npublic:\n    void f();\n};\n"),
    ("struct P {\n    int x = 0;\n    int get() const { return x; }\n};\n",
     "struct P {\n    int x = 0;\n    int get() const { return x; }\n};\n"),
    ("class V {\n    virtual ~V() = default;\n};\n",
     "class VZ_EXPORT V {\n    virtual ~V() = default;\n};\n"),
    ("class S {\n    static int count;\n    S() = default;\n};\n",
     "class VZ_EXPORT S {\n    static int count;\n    S() = default;\n};\n"),
    ("template <class T>\nclass T1 {\n    void f();\n};\n"
     "template <class T> void tf(T t);\n",
     "template <class T>\nclass T1 {\n    void f();\n};\n"
     "template <class T> void tf(T t);\n"),
    ("extern int counter;\nextern \"C\" {\nint c_api(void);\n}\n",
     "extern VZ_EXPORT int counter;\nextern \"C\" {\nVZ_EXPORT int c_api(void);\n}\n"),
    ("namespace {\nvoid hidden();\n}\nnamespace n {\nvoid shown();\n}\n",
     "namespace {\nvoid hidden();\n}\nnamespace n {\nVZ_EXPORT void shown();\n}\n"),
    ("// a comment with void f(); and class X { void g(); };\n"
     "bool operator==(const A& a, const A& b);\n",
     "// a comment with void f(); and class X { void g(); };\n"
     "VZ_EXPORT bool operator==(const A& a, const A& b);\n"),
    ("class C {\n    C() : a{1}, b{2} {}\n    int a, b;\n    struct In { void n(); };\n};\n",
     "class C {\n    C() : a{1}, b{2} {}\n    int a, b;\n    struct In { void n(); };\n};\n"),
    ("enum E : int { A = 1, B };\nint x = compute(2);\nusing F = void (*)(int);\n"
     "typedef void (*G)(int);\n",
     "enum E : int { A = 1, B };\nint x = compute(2);\nusing F = void (*)(int);\n"
     "typedef void (*G)(int);\n"),
    ("void withDefault(const Options& o = {}, int n = 1);\n"
     "class D {\n    D(const Options& o = {});\n};\n",
     "VZ_EXPORT void withDefault(const Options& o = {}, int n = 1);\n"
     "class VZ_EXPORT D {\n    D(const Options& o = {});\n};\n"),
    ("#define M(a) void a();\nvoid multi(int a,\n           int b) VZ_PRINTF_FORMAT(1, 2);\n",
     "#define M(a) void a();\nVZ_EXPORT void multi(int a,\n           int b) VZ_PRINTF_FORMAT(1, 2);\n"),
]


def self_test():
    failures = 0
    for given, expected in SELF_TESTS:
        got = mark_text(given, include=False)
        once = mark_text(given)
        if got != expected or mark_text(once) != once:
            failures += 1
            print("mark-exports self-test failed:\n--- given\n%s--- expected\n%s--- got\n%s"
                  % (given, expected, got))
    print("%d passed, %d failed" % (len(SELF_TESTS) - failures, failures))
    return failures == 0


def main(argv):
    check = "--check" in argv
    if "--self-test" in argv:
        return 0 if self_test() else 1
    dirs = [a for a in argv if not a.startswith("--")]
    if not dirs:
        print(__doc__, file=sys.stderr)
        return 2
    changed = []
    for path in headers(dirs):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        marked = mark_text(text)
        if marked != text:
            changed.append(path)
            if not check:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(marked)
    for path in changed:
        print(("needs marks: " if check else "marked: ") + path)
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
