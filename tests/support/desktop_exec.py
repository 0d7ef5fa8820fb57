#!/usr/bin/env python3
"""Prints the command line of a desktop entry's Exec key as a desktop would
run it, one argument after another, each ended by a NUL byte; then its Path
key, ended the same way. The value is unescaped as a string value (\\s \\n
\\t \\r \\\\), then split by the Exec key's quoting rules (inside double
quotes a backslash escapes " ` $ and \\), and %% becomes %; the entry must
use no field code.
  desktop_exec.py FILE"""
import sys


def value_of(lines, key):
    in_main = False
    for line in lines:
        if line.startswith("["):
            in_main = line.strip() == "[Desktop Entry]"
            continue
        if in_main and "=" in line:
            name, _, value = line.partition("=")
            if name.strip() == key:
                return value.strip()
    return None


def unescape_string(value):
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            nxt = value[i + 1]
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(nxt, "\\" + nxt))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def split_exec(command):
    args, current, quoted, started, i = [], [], False, False, 0
    while i < len(command):
        c = command[i]
        if quoted:
            if c == "\\" and i + 1 < len(command) and command[i + 1] in '"`$\\':
                current.append(command[i + 1])
                i += 2
                continue
            if c == '"':
                quoted = False
            else:
                current.append(c)
        elif c == '"':
            quoted, started = True, True
        elif c == " ":
            if started or current:
                args.append("".join(current))
            current, started = [], False
        elif c == "%":
            if i + 1 < len(command) and command[i + 1] == "%":
                current.append("%")
                i += 2
                started = True
                continue
            raise SystemExit("field code in Exec: " + command[i:i + 2])
        else:
            current.append(c)
            started = True
        i += 1
    if quoted:
        raise SystemExit("unterminated quote in Exec")
    if started or current:
        args.append("".join(current))
    return args


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().splitlines()
    command = value_of(lines, "Exec")
    if not command:
        raise SystemExit("no Exec key")
    args = split_exec(unescape_string(command))
    path = value_of(lines, "Path")
    out = sys.stdout.buffer
    for arg in args:
        out.write(arg.encode("utf-8") + b"\0")
    out.write((unescape_string(path) if path else "").encode("utf-8") + b"\0")


main()
