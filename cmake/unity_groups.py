#!/usr/bin/env python3
"""Groups the sources of a target for a unity build so that no source of a group can see another's
file-scope names, and writes each group's translation unit after checking it again.

    unity_groups.py group SIZE OUT SOURCE...   writes OUT: one line per group, its sources tab-separated
    unity_groups.py unit OUT SOURCE...         checks the group; writes OUT, the unit that includes them

A unity build compiles the sources of a group as one translation unit, one after the other. What a
source keeps to itself at file scope (an anonymous namespace, `static`, a macro, a `using namespace`)
is then seen by every source after it. Two types or variables of the same name break the build, which
is harmless; but two functions of the same name with different parameters become overloads, and a call
in one source can silently take the other's function; a macro or a using-directive can change what a
later source's code means without any error. So two sources meet in a group only when neither declares
at file scope a name that the other uses (a member access `x.name` or `p->name` is not a use), and
both have the same file-scope using-directives. Namespace aliases written the same way in both are
allowed; everything else a source declares at file scope belongs to it alone. Not seen: two headers,
each included by one source of a group, that overload the same name of the program differently.

The groups are formed when CMake configures. The unit of a group is written at build time, after the
check has passed over the current text of its sources: an edit that brings two sources of a group into
conflict stops the build (configuring again regroups them) instead of compiling into something else.
The unit includes its sources by paths relative to itself, so that it is the same text in every
checkout and the compiler cache serves it to all of them.
"""
import os
import re
import sys

KEYWORDS = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t",
    "char32_t", "class", "co_await", "co_return", "co_yield", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "private",
    "protected", "public", "register", "reinterpret_cast", "requires", "return", "short", "signed",
    "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "__attribute__", "final", "override", "defined",
}

TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<number>\.?[0-9](?:[eEpP][+-]|[0-9a-zA-Z_.']|'[0-9a-fA-F])*)
  | (?P<ident>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<punct>::|->|\[\[|\]\]|.)
""", re.VERBOSE | re.DOTALL)

DEFINE = re.compile(r"\s*#\s*define\s+([A-Za-z_][A-Za-z_0-9]*)")
INCLUDE = re.compile(r"\s*#\s*include\b")
DIRECTIVE_SKIPPED = re.compile(r"\s*#\s*(include|pragma|error|warning|line)\b")


def tokens(text):
    result = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("ws", "comment"):
            continue
        if kind in ("raw", "string", "char", "number"):
            result.append(("lit", m.group(0)))
        elif kind == "ident":
            result.append(("id", m.group(0)))
        else:
            result.append(("p", m.group(0)))
    return result


def split_preprocessor(text):
    """The code without its preprocessor lines, the macros those lines define, the names the other
    directives (#if, #ifdef, a macro's body) use, and whether a macro is defined before an #include."""
    code, macros, used = [], set(), set()
    configures_includes = False
    # Comments first, so that a `#` or a quote inside a comment cannot confuse the line split.
    text = re.sub(r"//[^\n]*|/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.DOTALL)
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("#"):
            directive = line
            while directive.endswith("\\") and i + 1 < len(lines):
                i += 1
                directive = directive[:-1] + " " + lines[i]
                code.append("")
            code.append("")
            if macros and INCLUDE.match(directive):
                configures_includes = True
            m = DEFINE.match(directive)
            if m:
                macros.add(m.group(1))
                directive = directive[m.end():]
            if not DIRECTIVE_SKIPPED.match(directive):
                used.update(t[1] for t in tokens(directive.lstrip().lstrip("#")) if t[0] == "id")
        else:
            code.append(line)
        i += 1
    return "\n".join(code), macros, used, configures_includes


def _skip_balanced(toks, i, open_, close):
    depth = 0
    while i < len(toks):
        if toks[i][1] == open_:
            depth += 1
        elif toks[i][1] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def declared_name(stmt):
    """(name, kind) of what a statement at namespace scope declares (its tokens up to the `;`, or up to
    the brace that opens a body or an initializer), or None. Kinds: type, alias, function, variable,
    namespace-alias (name, target), using-directive."""
    toks, i = [], 0
    while i < len(stmt):  # attributes and template heads say nothing about the name
        text = stmt[i][1]
        if text == "[[":
            while i < len(stmt) and stmt[i][1] != "]]":
                i += 1
            i += 1
        elif text == "__attribute__" and i + 1 < len(stmt) and stmt[i + 1][1] == "(":
            i = _skip_balanced(stmt, i + 1, "(", ")")
        elif text == "template" and i + 1 < len(stmt) and stmt[i + 1][1] == "<":
            i = _skip_balanced(stmt, i + 1, "<", ">")
        else:
            toks.append(stmt[i])
            i += 1
    words = [t[1] for t in toks]
    if not words or words[0] in ("static_assert", "friend", "extern"):
        return None
    if words[0] == "namespace" and len(words) > 2 and words[2] == "=":
        return (words[1], "namespace-alias", "".join(words[3:]))
    if words[0] == "using":
        if len(words) > 1 and words[1] == "namespace":
            return ("".join(words[2:]), "using-directive")
        if len(words) > 2 and words[2] == "=":
            return (words[1], "alias")
        return None  # a using-declaration names something declared elsewhere
    if words[0] == "typedef":
        names = [t[1] for t in toks if t[0] == "id" and t[1] not in KEYWORDS]
        return (names[-1], "type") if names else None
    for k, word in enumerate(words):
        if word in ("struct", "class", "union", "enum"):
            j = k + 1
            while j < len(words) and words[j] in ("class", "struct"):
                j += 1
            if j < len(words) and toks[j][0] == "id" and words[j] not in KEYWORDS:
                after = words[j + 1] if j + 1 < len(words) else ";"
                if after in ("{", ":", ";", "final"):
                    return (words[j], "type")
            break
        if word in ("(", "=", "{", "[", "<"):
            break
    if "operator" in words:
        return None  # operators cannot be renamed, and overloads of them are what they are for
    angle = 0
    for k, (kind, text) in enumerate(toks):
        if text == "<":
            angle += 1
        elif text == ">" and angle:
            angle -= 1
        elif angle:
            continue
        elif text in ("=", "{", "["):
            break
        elif text == "(":
            # A function, or a variable initialised with parentheses: the name before the first `(`.
            # Not a macro's call at the start of a statement (TEST(...)), not a qualified name (a
            # member defined out of its class).
            if k < 2 or toks[k - 1][0] != "id" or toks[k - 1][1] in KEYWORDS or toks[k - 2][1] == "::":
                return None
            return (toks[k - 1][1], "function")
    name = None
    angle = 0
    for k, (kind, text) in enumerate(toks):
        if text == "<":
            angle += 1
        elif text == ">" and angle:
            angle -= 1
        elif angle:
            continue
        elif text in ("=", "{", "["):
            break
        elif kind == "id" and text not in KEYWORDS:
            name = k
    if name is None or name == 0 or toks[name - 1][1] == "::":
        return None
    return (toks[name][1], "variable")


class Source:
    """What one source declares at file scope and which names it uses."""

    def __init__(self, path):
        self.path = path
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        code, macros, used, configures_includes = split_preprocessor(text)
        # Compiled as itself: a source that moc has to see (Qt's meta-object macros); one that defines
        # a macro before an #include, which may be meant to change a header that an earlier source of
        # a group would already have included without it; and one that includes the kernel's own
        # headers (asm/, linux/), which define again what the C library's headers define
        # (struct termios).
        self.alone = configures_includes or bool(
            re.search(r"\bQ_(OBJECT|GADGET|NAMESPACE)\b|#\s*include\s*[\"<][^\">]*\.moc[\">]", text)
            or re.search(r"^\s*#\s*include\s*<(asm|linux)/", text, re.MULTILINE))
        toks = tokens(code)
        self.declared = {}  # name -> how (a namespace alias's target, else the file itself)
        self.kinds = {}
        self.directives = set()
        for m in macros:
            self._declare(m, "macro", path)
        self.used = set(used)
        for k, (kind, text) in enumerate(toks):
            if kind == "id" and text not in KEYWORDS and not (k and toks[k - 1][1] in (".", "->")):
                self.used.add(text)
        self._scan(toks)

    def _declare(self, name, kind, how):
        self.declared[name] = how
        self.kinds[name] = kind

    def _note(self, found):
        if not found:
            return
        if found[1] == "using-directive":
            self.directives.add(found[0])
        elif found[1] == "namespace-alias":
            self._declare(found[0], found[1], found[2])
        else:
            self._declare(found[0], found[1], self.path)

    def _scan(self, toks):
        scopes = []  # "ns" for namespaces and extern "C" blocks (still file scope), "other" otherwise
        stmt = []
        to_semicolon = False  # a class body or an initializer runs on to its `;`
        for kind, text in toks:
            if scopes and scopes[-1] == "other":
                if text == "{":
                    scopes.append("other")
                elif text == "}":
                    scopes.pop()
                continue
            if text == "{":
                words = [t[1] for t in stmt]
                if to_semicolon:
                    scopes.append("other")
                elif words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"] or (
                        words[:1] == ["extern"] and len(words) == 2):
                    scopes.append("ns")
                    stmt = []
                else:
                    found = declared_name(stmt) if stmt else None
                    self._note(found)
                    to_semicolon = bool(found) and found[1] in ("type", "variable", "alias")
                    scopes.append("other")
                    stmt = []
            elif text == "}":
                if scopes:
                    scopes.pop()
                stmt, to_semicolon = [], False
            elif text == ";":
                if stmt and not to_semicolon:
                    self._note(declared_name(stmt))
                stmt, to_semicolon = [], False
            elif not to_semicolon:
                stmt.append((kind, text))


def conflicts(a, b):
    """Why a and b may not share a translation unit: a list of reasons, empty when they may."""
    reasons = []
    if a.directives != b.directives:
        only = sorted(a.directives ^ b.directives)
        reasons.append("using namespace %s in one of them only" % ", ".join(only))
    for first, second in ((a, b), (b, a)):
        for name, how in first.declared.items():
            if name in second.used and second.declared.get(name) != how:
                reasons.append("%s (%s in %s)" % (name, first.kinds[name], first.path))
    return reasons


def group(size, out, paths):
    sources = [Source(p) for p in sorted(paths)]
    groups = []
    for s in sources:
        if s.alone:
            groups.append([s])
            continue
        for g in groups:
            if len(g) < size and not g[0].alone and not any(conflicts(s, other) for other in g):
                g.append(s)
                break
        else:
            groups.append([s])
    with open(out, "w") as f:
        for g in groups:
            f.write("\t".join(s.path for s in g) + "\n")
    return 0


def unit(out, paths):
    sources = [Source(p) for p in paths]
    failed = False
    for a in sources:
        if a.alone and len(sources) > 1:
            failed = True
            print("unity build: %s has to be compiled as itself (Qt meta-objects, or a macro defined "
                  "before an #include)" % a.path)
    for i, a in enumerate(sources):
        for b in sources[i + 1:]:
            reasons = conflicts(a, b)
            if reasons:
                failed = True
                print("unity build: %s and %s are compiled as one unit but meet at file scope: %s"
                      % (a.path, b.path, "; ".join(reasons)))
    if failed:
        print("unity build: configure again (cmake regroups the sources) or rename the names")
        if os.path.exists(out):
            os.remove(out)
        return 1
    here = os.path.dirname(os.path.abspath(out))
    text = "// A unity group: its sources share no file-scope name (cmake/unity_groups.py).\n" + "".join(
        '#include "%s"\n' % os.path.relpath(os.path.abspath(p), here).replace(os.sep, "/") for p in paths)
    old = None
    if os.path.exists(out):
        with open(out) as f:
            old = f.read()
    if old != text:
        with open(out, "w") as f:
            f.write(text)
    return 0


def main(argv):
    if len(argv) >= 4 and argv[1] == "group":
        return group(int(argv[2]), argv[3], argv[4:])
    if len(argv) >= 4 and argv[1] == "unit":
        return unit(argv[2], argv[3:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
