#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Counts the documented and undocumented entries of the installed headers.

Runs doxygen with docs/Doxyfile (same inputs, same comment filter) into a
temporary XML tree, then counts every public documentable entry: classes,
structs and unions, their public and protected members (functions, variables,
typedefs, enums, enumerators) and the functions, variables, typedefs, enums
and enumerators at namespace and file scope. Deleted functions do not count;
the internal headers (VZ_INTERNAL_HEADERS in toolkit/CMakeLists.txt) are not
read at all.

    scripts/doc-coverage.py [module...]            totals, per module
    scripts/doc-coverage.py --list [module...]     also each undocumented entry
    scripts/doc-coverage.py --max-share 5          exit 1 above 5 % undocumented
    scripts/doc-coverage.py --doxyfile             print the effective Doxyfile
    scripts/doc-coverage.py --xml DIR              count an existing XML tree
    scripts/doc-coverage.py --filter SCRIPT        run another header filter
    scripts/doc-coverage.py --self-test            the counting rules on a small tree

It counts the checkout the current directory is in. A copy of the script kept
outside a checkout uses the doxygen-filter.py beside it, if there is one.

An entry is documented when doxygen has any brief or detailed text for it.
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = pathlib.Path(__file__).resolve().parent


def repository_root():
    """The checkout the current directory is in (the script may be a copy
    kept elsewhere), else the one the script belongs to."""
    done = subprocess.run(['git', 'rev-parse', '--show-toplevel'], capture_output=True, text=True)
    if done.returncode == 0 and (pathlib.Path(done.stdout.strip()) / 'docs' / 'Doxyfile').is_file():
        return pathlib.Path(done.stdout.strip())
    return HERE.parent


ROOT = repository_root()

# Section kinds of a class that a user sees, and those of a namespace or file.
CLASS_SECTIONS = re.compile(r'^(public|protected)-(static-)?(func|attrib|type)$|^(public|protected)-slot$')
SCOPE_SECTIONS = {'func', 'var', 'typedef', 'enum'}
MEMBER_KINDS = {'function', 'variable', 'typedef', 'enum'}


def internal_headers():
    """Paths (relative to the repository) of the headers that are not installed."""
    text = (ROOT / 'toolkit' / 'CMakeLists.txt').read_text(encoding='utf-8')
    found = re.search(r'set\(VZ_INTERNAL_HEADERS\s+([^)]*)\)', text)
    if not found:
        sys.exit('doc-coverage: VZ_INTERNAL_HEADERS not found in toolkit/CMakeLists.txt')
    return ['toolkit/' + name for name in found.group(1).split()]


def project_version():
    text = (ROOT / 'CMakeLists.txt').read_text(encoding='utf-8')
    found = re.search(r'^project\(VZ VERSION ([0-9.]+)', text, re.M)
    return found.group(1) if found else ''


def comment_filter(chosen):
    """The header filter doxygen runs: the one asked for, else one kept
    beside this script (when the script is a copy outside the checkout),
    else the checkout's own (docs/Doxyfile's FILTER_PATTERNS)."""
    if chosen:
        return chosen.resolve()
    beside = HERE / 'doxygen-filter.py'
    if HERE != ROOT / 'scripts' and beside.is_file():
        return beside
    return None


def doxyfile(extra=(), header_filter=None):
    """docs/Doxyfile with the internal headers excluded, then `extra` lines."""
    lines = [(ROOT / 'docs' / 'Doxyfile').read_text(encoding='utf-8').rstrip('\n')]
    lines.append('EXCLUDE = ' + ' '.join(internal_headers()))
    if header_filter:
        lines.append('FILTER_PATTERNS = "*.h=%s %s"' % (sys.executable, header_filter))
    lines.append('PROJECT_NUMBER = ' + project_version())
    lines.extend(extra)
    return '\n'.join(lines) + '\n'


def run_doxygen(out_dir, header_filter):
    if not shutil.which('doxygen'):
        sys.exit('doc-coverage: doxygen not found (Debian package doxygen)')
    config = doxyfile([
        'OUTPUT_DIRECTORY = ' + str(out_dir),
        'GENERATE_HTML = NO',
        'GENERATE_LATEX = NO',
        'GENERATE_XML = YES',
        'XML_OUTPUT = xml',
        'XML_PROGRAMLISTING = NO',
        'SEARCHENGINE = NO',
        'WARN_LOGFILE = ' + str(out_dir / 'warnings.log'),
        'QUIET = YES',
    ], header_filter)
    done = subprocess.run(['doxygen', '-'], input=config, text=True, cwd=ROOT,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        sys.exit('doc-coverage: doxygen failed')
    return out_dir / 'xml'


def has_text(node):
    if node is None:
        return False
    for tag in ('briefdescription', 'detaileddescription'):
        part = node.find(tag)
        if part is not None and ''.join(part.itertext()).strip():
            return True
    return False


def relative_file(location):
    if location is None:
        return None
    name = location.get('file', '')
    path = pathlib.Path(name)
    if path.is_absolute():
        try:
            path = path.relative_to(ROOT)
        except ValueError:
            return None
    text = path.as_posix()
    if not text.startswith('toolkit/'):
        text = 'toolkit/' + text  # STRIP_FROM_PATH took the folder off
    return text


def module_of(path):
    parts = path.split('/')
    return parts[1] if len(parts) > 2 else ''


class Entry:
    def __init__(self, kind, name, path, line, documented):
        self.kind, self.name, self.path, self.line = kind, name, path, line
        self.documented = documented


def is_deleted(member):
    args = (member.findtext('argsstring') or '').replace(' ', '')
    return args.endswith('=delete')


def collect(xml_dir):
    """Every countable entry of the XML tree, each once."""
    entries = {}
    index = ET.parse(xml_dir / 'index.xml').getroot()
    trees = {}
    enclosing = {}  # nested class id -> (enclosing class id, its access there)
    for compound in index.findall('compound'):
        kind = compound.get('kind')
        if kind not in ('class', 'struct', 'union', 'namespace', 'file'):
            continue
        trees[compound.get('refid')] = (kind, ET.parse(xml_dir / (compound.get('refid') + '.xml')).getroot())
    for kind, tree in trees.values():
        if kind in ('class', 'struct', 'union'):
            for cdef in tree.findall('compounddef'):
                for inner in cdef.findall('innerclass'):
                    enclosing[inner.get('refid')] = (cdef.get('id'), inner.get('prot'))

    def hidden(class_id):
        # Private itself, or nested (at any depth) in a private class.
        while class_id in enclosing:
            class_id, access = enclosing[class_id]
            if access == 'private':
                return True
        return False

    for kind, tree in trees.values():
        for cdef in tree.findall('compounddef'):
            if kind in ('class', 'struct', 'union'):
                if cdef.get('prot') == 'private' or hidden(cdef.get('id')):
                    continue
                path = relative_file(cdef.find('location'))
                if path is None:
                    continue
                loc = cdef.find('location')
                entries[cdef.get('id')] = Entry(kind, cdef.findtext('compoundname'), path,
                                                int(loc.get('line', '0')), has_text(cdef))
                wanted = lambda sk: bool(CLASS_SECTIONS.match(sk))
                scope = cdef.findtext('compoundname') + '::'
            else:
                wanted = lambda sk: sk in SCOPE_SECTIONS
                scope = cdef.findtext('compoundname') + '::' if kind == 'namespace' else ''
            for section in cdef.findall('sectiondef'):
                if not wanted(section.get('kind', '')):
                    continue
                for member in section.findall('memberdef'):
                    add_member(entries, member, scope)
    return list(entries.values())


def add_member(entries, member, scope):
    mkind = member.get('kind')
    if mkind not in MEMBER_KINDS or member.get('prot') == 'private':
        return
    if mkind == 'function' and is_deleted(member):
        return
    loc = member.find('location')
    path = relative_file(loc)
    if path is None:
        return
    name = scope + (member.findtext('name') or '')
    if mkind == 'function':
        name += member.findtext('argsstring') or ''
    line = int(loc.get('line', '0'))
    entries.setdefault(member.get('id'), Entry(mkind, name, path, line, has_text(member)))
    if mkind == 'enum':
        for value in member.findall('enumvalue'):
            entries.setdefault(value.get('id'), Entry(
                'enumerator', scope + (value.findtext('name') or ''), path, line,
                has_text(value)))


# A small tree with one public and one internal header: what counts, what
# does not, and what is documented.
SELF_TEST_HEADER = """\
#pragma once
// A documented class.
class VZ_EXPORT vz_A {
public:
    // One comment for a run of members.
    int a;
    int b;
    int c;  // a member of the run with its own comment

    void undocumented();
    vz_A(const vz_A&) = delete;
    vz_A& operator=(const vz_A&) = delete;

    // Documented enum.
    enum Kind { kOne, kTwo };
protected:
    int prot;  // documented protected member
    int protUndocumented;
private:
    int hidden;
};
struct vz_B {
    int x;
};
// A documented free function.
VZ_EXPORT void freeFunction();

VZ_EXPORT int freeUndocumented();
"""
SELF_TEST_INTERNAL = "#pragma once\nclass vz_Hidden {\npublic:\n    int y;\n};\n"
SELF_TEST_UNDOCUMENTED = {'vz_A::undocumented()', 'vz_A::kOne', 'vz_A::kTwo',
                          'vz_A::protUndocumented', 'vz_B', 'vz_B::x', 'freeUndocumented()'}
SELF_TEST_DOCUMENTED = {'vz_A', 'vz_A::a', 'vz_A::b', 'vz_A::c', 'vz_A::Kind', 'vz_A::prot',
                        'freeFunction()'}


def self_test():
    global ROOT
    real = ROOT
    with tempfile.TemporaryDirectory(prefix='vz-doc-coverage-test-') as tmp:
        tree = pathlib.Path(tmp)
        for sub in ('docs', 'scripts', 'toolkit/alpha'):
            (tree / sub).mkdir(parents=True)
        (tree / 'CMakeLists.txt').write_text('project(VZ VERSION 1.2.3)\n')
        (tree / 'toolkit' / 'CMakeLists.txt').write_text(
            'set(VZ_INTERNAL_HEADERS\n  alpha/vz_Internal.h)\n')
        (tree / 'toolkit' / 'alpha' / 'vz_A.h').write_text(SELF_TEST_HEADER)
        (tree / 'toolkit' / 'alpha' / 'vz_Internal.h').write_text(SELF_TEST_INTERNAL)
        for page in ('mainpage.md', 'concepts.md'):
            (tree / 'docs' / page).write_text('# Page\n')
        shutil.copy(real / 'docs' / 'Doxyfile', tree / 'docs' / 'Doxyfile')
        shutil.copy(real / 'scripts' / 'doxygen-filter.py', tree / 'scripts')
        ROOT = tree
        try:
            entries = collect(run_doxygen(tree / 'out', None))
        finally:
            ROOT = real
    names = {e.name: e for e in entries}
    failures = []
    expected = SELF_TEST_DOCUMENTED | SELF_TEST_UNDOCUMENTED
    if set(names) != expected:
        failures.append('entries: missing %s, unexpected %s'
                        % (sorted(expected - set(names)), sorted(set(names) - expected)))
    for name in sorted(expected & set(names)):
        if names[name].documented != (name in SELF_TEST_DOCUMENTED):
            failures.append('%s should be %s' % (name, 'documented' if name in SELF_TEST_DOCUMENTED
                                                 else 'undocumented'))
    if any(e.path != 'toolkit/alpha/vz_A.h' or module_of(e.path) != 'alpha' for e in entries):
        failures.append('entries outside toolkit/alpha/vz_A.h or module alpha')
    for failure in failures:
        print('doc-coverage self-test failed: ' + failure)
    print('%d entries checked, %d failures' % (len(expected), len(failures)))
    return not failures


def share(part, whole):
    return 100.0 * part / whole if whole else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('modules', nargs='*', help='restrict to these modules (base, math, ...)')
    parser.add_argument('--list', action='store_true', help='name each undocumented entry')
    parser.add_argument('--max-share', type=float, metavar='PERCENT',
                        help='exit 1 when more than PERCENT %% of the entries are undocumented')
    parser.add_argument('--xml', type=pathlib.Path, help='count this doxygen XML tree instead')
    parser.add_argument('--filter', type=pathlib.Path, metavar='SCRIPT',
                        help='the header filter to run instead of scripts/doxygen-filter.py')
    parser.add_argument('--doxyfile', action='store_true',
                        help='print the Doxyfile the reference is built with and stop')
    parser.add_argument('--self-test', action='store_true',
                        help='check the counting rules on a small tree of its own')
    args = parser.parse_args()

    if args.self_test:
        return 0 if self_test() else 1

    if args.doxyfile:
        sys.stdout.write(doxyfile(header_filter=comment_filter(args.filter)))
        return 0

    header_filter = comment_filter(args.filter)
    if header_filter and not args.xml:
        print('doc-coverage: header filter %s' % header_filter, file=sys.stderr)
    with tempfile.TemporaryDirectory(prefix='vz-doc-coverage-') as tmp:
        xml_dir = args.xml if args.xml else run_doxygen(pathlib.Path(tmp), header_filter)
        entries = collect(xml_dir)

    if args.modules:
        known = {module_of(e.path) for e in entries}
        unknown = [m for m in args.modules if m not in known]
        if unknown:
            sys.exit('doc-coverage: no such module: ' + ', '.join(unknown))
        entries = [e for e in entries if module_of(e.path) in args.modules]

    per_module = {}
    for e in entries:
        total, missing = per_module.get(module_of(e.path), (0, 0))
        per_module[module_of(e.path)] = (total + 1, missing + (not e.documented))

    print('%-10s %7s %7s %7s' % ('module', 'entries', 'undoc', 'share'))
    for module in sorted(per_module):
        total, missing = per_module[module]
        print('%-10s %7d %7d %6.1f%%' % (module, total, missing, share(missing, total)))
    total = len(entries)
    missing = sum(1 for e in entries if not e.documented)
    print('%-10s %7d %7d %6.1f%%' % ('all', total, missing, share(missing, total)))

    if args.list:
        print()
        for e in sorted((e for e in entries if not e.documented),
                        key=lambda e: (e.path, e.line, e.name)):
            print('%s:%d: %s %s' % (e.path, e.line, e.kind, e.name))

    if args.max_share is not None and share(missing, total) > args.max_share:
        print('doc-coverage: %.1f %% of %d entries undocumented, more than %g %%'
              % (share(missing, total), total, args.max_share), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
