#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Doxygen input filter for the toolkit's headers.

The headers are commented with plain // lines: a block above a declaration
says what it is, a comment after a member or enumerator says what it holds.
This filter hands both to doxygen as documentation (/// and ///<) and escapes
what doxygen would otherwise read as commands or markup. Section rules
("// --- building ---") stay plain comments. Lines already written for
doxygen (/// or //!) pass unchanged. The line count is kept, so doxygen's
line numbers stay right.
"""
import re
import sys

SPECIAL = re.compile(r'([\\@<>&#%$])')
RULE = re.compile(r'^\s*-{2,}')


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


def convert(line):
    start = comment_start(line)
    if start < 0:
        return line
    code, rest = line[:start], line[start + 2:]
    if rest.startswith('/') or rest.startswith('!'):
        return line  # already for doxygen
    if RULE.match(rest):
        return line
    if code.strip() == '':
        return code + '///' + escape(rest)
    if code.rstrip().endswith(('{', '}')) and not code.strip().startswith(('enum', 'struct', 'class')):
        return line  # a comment after an inline body or an opening brace
    return code + '///<' + escape(rest)


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        for line in f:
            newline = '\n' if line.endswith('\n') else ''
            sys.stdout.write(convert(line.rstrip('\n')) + newline)


if __name__ == '__main__':
    main()
