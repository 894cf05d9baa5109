#!/usr/bin/env python3
"""Builds the service dictionary text from the RFC 1700 port lists.

Usage: make_service_dictionary.py [input.tsv] [output.txt]
Defaults: ../shared/data/rfc1700-ports.tsv next to the repository, and
resources/services/rfc1700.txt in it.

Output lines are name TAB key TAB description, CR LF, ASCII, in the RFC's
order. The one range entry, x11 6000-6063, becomes 64 tcp lines; its udp
range line is left out. The entries for ports 2012 to 2049 are written
without a description field, as the RFC lists them with none. Names "?",
duplicate keys and the RFC's other oddities stay as they are.
"""
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_INPUT = REPO.parent / "shared" / "data" / "rfc1700-ports.tsv"
DEFAULT_OUTPUT = REPO / "resources" / "services" / "rfc1700.txt"

RANGE_KEY_TCP = "6000-6063/tcp"
RANGE_KEY_UDP = "6000-6063/udp"
NO_DESCRIPTION_PORTS = range(2012, 2050)


def dictionary_lines(tsv_text):
    for number, raw in enumerate(tsv_text.splitlines(), 1):
        fields = raw.split("\t")
        if len(fields) != 3:
            raise ValueError(f"line {number}: expected 3 fields, got {len(fields)}")
        name, key, description = fields
        if key == RANGE_KEY_UDP:
            continue
        if key == RANGE_KEY_TCP:
            for port in range(6000, 6064):
                yield f"{name}\t{port}/tcp\t{description}"
            continue
        port, _, protocol = key.partition("/")
        if not port.isdigit() or protocol not in ("tcp", "udp"):
            raise ValueError(f"line {number}: bad key {key!r}")
        if int(port) in NO_DESCRIPTION_PORTS and description == "":
            yield f"{name}\t{key}"
        else:
            yield f"{name}\t{key}\t{description}"


def main(argv):
    source = pathlib.Path(argv[1]) if len(argv) > 1 else DEFAULT_INPUT
    target = pathlib.Path(argv[2]) if len(argv) > 2 else DEFAULT_OUTPUT
    lines = list(dictionary_lines(source.read_text(encoding="ascii")))
    text = "".join(line + "\r\n" for line in lines)
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(text.encode("ascii"))
    tcp = sum(1 for line in lines if line.split("\t")[1].endswith("/tcp"))
    ports = {int(line.split("\t")[1].split("/")[0]) for line in lines}
    print(f"{target}: {len(lines)} lines, {tcp} tcp, {len(lines) - tcp} udp, "
          f"{len(ports)} ports {min(ports)}..{max(ports)}, {len(text)} bytes")


if __name__ == "__main__":
    main(sys.argv)
