#!/usr/bin/python3
"""Writes hostile and damaged workbooks into a folder, for the tests and the bench.

    make_hostile_workbooks.py FOLDER [--bomb-mb N]

Only Python's own zipfile and zlib: nothing to install. --bomb-mb is how large the bombs
inflate (the tests take just over the limits, the bench the full 3.5 GB).
"""
import argparse
import os
import struct
import zipfile

CONTENT_TYPES = b'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>'''
ROOT_RELS = b'''<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>'''
WORKBOOK = b'''<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'''
WORKBOOK_RELS = b'''<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>'''
SHEET_HEAD = b'<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
SHEET_TAIL = b'</sheetData></worksheet>'
SST_HEAD = b'<?xml version="1.0" encoding="UTF-8"?>\n<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
SST_TAIL = b'</sst>'
HEADER_ROW = b'<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
SMALL_SST = SST_HEAD + b'<si><t>\xe7\x94\xa8\xe6\x88\xb7\xe7\xbc\x96\xe5\x8f\xb7</t></si><si><t>\xe7\x94\xa8\xe6\x88\xb7\xe5\x90\x8d\xe7\xa7\xb0</t></si>' + SST_TAIL
MB = 1024 * 1024


def write_parts(path, sheet, sst=SMALL_SST, level=6, absolute=False):
    """A workbook of one sheet; sheet and sst are bytes or (head, block, count, tail) streamed.
    absolute: the workbook names its parts from the root, as some writers do."""
    rels = WORKBOOK_RELS.replace(b'Target="', b'Target="/xl/') if absolute else WORKBOOK_RELS
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        z.writestr('[Content_Types].xml', CONTENT_TYPES)
        z.writestr('_rels/.rels', ROOT_RELS)
        z.writestr('xl/workbook.xml', WORKBOOK)
        z.writestr('xl/_rels/workbook.xml.rels', rels)
        for name, part in (('xl/sharedStrings.xml', sst), ('xl/worksheets/sheet1.xml', sheet)):
            if isinstance(part, bytes):
                z.writestr(name, part)
                continue
            head, block, count, tail = part
            size = len(head) + len(block) * count + len(tail)
            with z.open(name, 'w', force_zip64=size >= zipfile.ZIP64_LIMIT) as out:
                out.write(head)
                for _ in range(count):
                    out.write(block)
                out.write(tail)


def repeated(head, unit, megabytes, tail):
    block = unit * max(1, MB // len(unit))
    return head, block, max(1, megabytes * MB // len(block)), tail


def bomb_shared_strings(path, megabytes):
    # The shared strings inflate to megabytes; the sheet is small.
    write_parts(path, SHEET_HEAD + HEADER_ROW + SHEET_TAIL,
                repeated(SST_HEAD, b'<si><t>AAAAAAAAAAAAAAAA</t></si>', megabytes, SST_TAIL), level=9)


def bomb_inline_strings(path, megabytes):
    write_parts(path, repeated(SHEET_HEAD, b'<row><c t="inlineStr"><is><t>AAAAAAAA</t></is></c></row>', megabytes, SHEET_TAIL),
                level=9)


def bomb_ratio(path, megabytes):
    # Below every size limit, but a thousand times its compressed size.
    write_parts(path, repeated(SHEET_HEAD, b'<row/>', megabytes, SHEET_TAIL), level=9)


def long_gap(path, megabytes):
    # Blanks between two rows: no cell, yet the XML reader would hold them whole.
    write_parts(path, SHEET_HEAD + HEADER_ROW + b' ' * (megabytes * MB) + SHEET_TAIL)


def bomb_understated(path, megabytes):
    """A sheet whose headers say it inflates to 4 KB; it inflates to megabytes of blanks."""
    write_parts(path, repeated(SHEET_HEAD + HEADER_ROW, b' ' * 4096, megabytes, SHEET_TAIL), level=9)
    data = bytearray(open(path, 'rb').read())
    name = b'xl/worksheets/sheet1.xml'
    at = 0
    while True:
        at = data.find(name, at + 1)
        if at < 0:
            break
        if data[at - 30:at - 26] == b'PK\x03\x04':
            struct.pack_into('<I', data, at - 30 + 22, 4096)
        elif data[at - 46:at - 42] == b'PK\x01\x02':
            struct.pack_into('<I', data, at - 46 + 24, 4096)
    open(path, 'wb').write(bytes(data))


def many_cells(path, count):
    # Numbers that differ from cell to cell, so that the sheet does not compress like a bomb.
    rows = [b'<row r="%d">' % (r + 1) + b''.join(b'<c r="%s%d"><v>%d</v></c>' % (bytes([65 + c]), r + 1, r * 10 + c)
                                                  for c in range(10)) + b'</row>' for r in range(count // 10 + 1)]
    write_parts(path, SHEET_HEAD + HEADER_ROW + b''.join(rows[1:]) + SHEET_TAIL)


def far_cell(path, reference):
    row = int(''.join(ch for ch in reference if ch.isdigit()))
    write_parts(path, SHEET_HEAD + HEADER_ROW + b'<row r="%d"><c r="%s"><v>1</v></c></row>' % (row, reference.encode())
                + SHEET_TAIL)


def many_shared_strings(path, count):
    write_parts(path, SHEET_HEAD + HEADER_ROW + SHEET_TAIL,
                SST_HEAD + b''.join(b'<si><t>%d</t></si>' % i for i in range(count)) + SST_TAIL)


def shared_text_repeated(path, cells):
    # One long shared string in many cells: small parts, a large sheet of text.
    sst = SST_HEAD + b'<si><t>' + b'A' * 32000 + b'</t></si>' + SST_TAIL
    rows = b''.join(b'<row r="%d"><c r="A%d" t="s"><v>0</v></c></row>' % (r, r) for r in range(1, cells + 1))
    write_parts(path, SHEET_HEAD + rows + SHEET_TAIL, sst)


def long_cell(path, megabytes):
    """One cell of random text, so that it compresses no better than text does; 40,000
    characters when megabytes is 0."""
    import base64
    text = base64.b64encode(os.urandom(megabytes * MB * 3 // 4 or 30000))
    write_parts(path, SHEET_HEAD + b'<row r="1"><c r="A1" t="inlineStr"><is><t>' + text + b'</t></is></c></row>' + SHEET_TAIL)


def entity_expansion(path):
    lol = b'<!DOCTYPE sst [<!ENTITY a "AAAAAAAAAA">' + b''.join(
        b'<!ENTITY %s "%s">' % (bytes([98 + i]), (b'&' + bytes([97 + i]) + b';') * 10) for i in range(9)) + b']>'
    sst = b'<?xml version="1.0"?>\n' + lol + b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' \
          b'<si><t>&j;</t></si><si><t>x</t></si></sst>'
    write_parts(path, SHEET_HEAD + HEADER_ROW + SHEET_TAIL, sst)


def external_entity(path):
    sheet = b'<?xml version="1.0"?>\n<!DOCTYPE worksheet [<!ENTITY x SYSTEM "file:///etc/passwd">]>' \
            b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' \
            b'<row r="1"><c r="A1" t="inlineStr"><is><t>&x;</t></is></c></row></sheetData></worksheet>'
    write_parts(path, sheet)


def small_workbook(path, absolute=False):
    write_parts(path, SHEET_HEAD + HEADER_ROW + b'<row r="2"><c r="A2" t="inlineStr"><is><t>K001</t></is></c>'
                b'<c r="B2" t="inlineStr"><is><t>\xe5\xbc\xa0\xe4\xb8\x89</t></is></c></row>' + SHEET_TAIL,
                absolute=absolute)


def directory_past_end(path):
    """A small workbook whose end record puts the central directory past the end of the file."""
    small_workbook(path)
    data = bytearray(open(path, 'rb').read())
    end = data.rfind(b'PK\x05\x06')
    struct.pack_into('<I', data, end + 16, len(data) + 0x10000)
    open(path, 'wb').write(bytes(data))


def entry_past_end(path):
    """The central directory is whole, but the sheet's local header lies past the end; the
    workbook names its parts from the root."""
    small_workbook(path, absolute=True)
    data = bytearray(open(path, 'rb').read())
    name = b'xl/worksheets/sheet1.xml'
    at = data.find(b'PK\x01\x02')
    while at >= 0:
        if data[at + 46:at + 46 + len(name)] == name:
            struct.pack_into('<I', data, at + 42, 0x7FFFFFF0)
        at = data.find(b'PK\x01\x02', at + 4)
    open(path, 'wb').write(bytes(data))


def claims_gigabytes(path):
    """A small workbook with a part that both its headers say inflates to 3 GB."""
    small_workbook(path)
    with zipfile.ZipFile(path, 'a') as z:
        z.writestr('xl/media/image1.png', b'\x89PNG' * 16)
    data = bytearray(open(path, 'rb').read())
    name = b'xl/media/image1.png'
    at = data.find(name)
    while at >= 0:
        if data[at - 30:at - 26] == b'PK\x03\x04':
            struct.pack_into('<I', data, at - 30 + 22, 3 << 30)
        elif data[at - 46:at - 42] == b'PK\x01\x02':
            struct.pack_into('<I', data, at - 46 + 24, 3 << 30)
        at = data.find(name, at + 1)
    open(path, 'wb').write(bytes(data))


def bomb_ods(path, megabytes):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(zipfile.ZipInfo('mimetype'), b'application/vnd.oasis.opendocument.spreadsheet', zipfile.ZIP_STORED)
        head = b'<?xml version="1.0" encoding="UTF-8"?><office:document-content ' \
               b'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' \
               b'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" ' \
               b'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">' \
               b'<office:body><office:spreadsheet><table:table table:name="S">'
        head, block, count, tail = repeated(head, b'<table:table-row><table:table-cell><text:p>A</text:p></table:table-cell>'
                                                  b'</table:table-row>', megabytes,
                                            b'</table:table></office:spreadsheet></office:body></office:document-content>')
        size = len(head) + len(block) * count + len(tail)
        with z.open('content.xml', 'w', force_zip64=size >= zipfile.ZIP64_LIMIT) as out:
            out.write(head)
            for _ in range(count):
                out.write(block)
            out.write(tail)


def truncated(path):
    small_workbook(path)
    data = open(path, 'rb').read()
    open(path, 'wb').write(data[:len(data) * 2 // 3])


def many_rows(path, rows, inline):
    """A sound workbook of customers, one per row, in shared or inline strings."""
    header = ['用户编号', '用户名称', '通讯地址', '手机号码', '单价']
    strings = []
    index = {}

    def text(column, row, value):
        reference = '%s%d' % ('ABCDE'[column], row)
        if inline:
            return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (reference, value)
        if value not in index:
            index[value] = len(strings)
            strings.append(value)
        return '<c r="%s" t="s"><v>%d</v></c>' % (reference, index[value])

    out = [SHEET_HEAD.decode()]
    for r in range(rows + 1):
        cells = [text(c, r + 1, h) for c, h in enumerate(header)] if r == 0 else [
            text(0, r + 1, 'C%06d' % r), text(1, r + 1, '客户%d' % r), text(2, r + 1, '长沙市五一路%d号' % (r % 977)),
            '<c r="D%d"><v>%d</v></c>' % (r + 1, 13800000000 + r), '<c r="E%d"><v>%s</v></c>' % (r + 1, r / 4)]
        out.append('<row r="%d">%s</row>' % (r + 1, ''.join(cells)))
    out.append(SHEET_TAIL.decode())
    sst = SST_HEAD + ''.join('<si><t>%s</t></si>' % t for t in strings).encode() + SST_TAIL if strings else SMALL_SST
    write_parts(path, ''.join(out).encode(), sst)


def unusual_markup(path):
    """Sound markup that office programs rarely write: prefixed names, entities, character
    references and CDATA in the texts, a phonetic run, shared strings in UTF-16, and bytes
    after the sheet's root element."""
    sheet = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>'
             '<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v> 1 </x:v></x:c></x:row>'
             '<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>A&amp;B &lt;1&gt; &#x5F20;&#19977;</x:t></x:is></x:c>'
             '<x:c r="B2" t="inlineStr"><x:is><x:t><![CDATA[<李四> & 王五]]></x:t></x:is></x:c></x:row>'
             '<x:row r="3"><x:c r="A3" t="str"><x:v>公式结果</x:v></x:c><x:c r="B3" t="b"><x:v>1</x:v></x:c></x:row>'
             '</x:sheetData></x:worksheet>\n<!-- written by hand -->\x00garbage').encode()
    sst = ('<?xml version="1.0" encoding="UTF-16"?>\n'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
           '<si><t>用户编号</t></si><si><r><t>用户</t></r><r><t>名称</t></r><rPh><t>ヨウコ</t></rPh></si></sst>').encode('utf-16')
    write_parts(path, sheet, sst)


def xls_claiming_many_cells(path):
    """The .xls of the format tests, its sheets' dimensions claiming 40,000 rows of 256 columns."""
    data = bytearray(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'import_formats.xls'), 'rb').read())
    at = data.find(b'\x00\x02\x0e\x00')
    while at >= 0:
        struct.pack_into('<IIHH', data, at + 4, 0, 40000, 0, 256)
        at = data.find(b'\x00\x02\x0e\x00', at + 4)
    open(path, 'wb').write(bytes(data))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folder')
    parser.add_argument('--bomb-mb', type=int, default=0, help='inflated size of the bombs; 0: just over the limits')
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    out = lambda name: os.path.join(args.folder, name)
    bomb_shared_strings(out('bomb_shared_strings.xlsx'), args.bomb_mb or 130)
    bomb_inline_strings(out('bomb_inline_strings.xlsx'), args.bomb_mb or 520)
    # Its headers are patched in their 32-bit fields: it stays below the size that needs zip64.
    bomb_understated(out('bomb_understated.xlsx'), min(args.bomb_mb or 40, 2000))
    bomb_ods(out('bomb.ods'), args.bomb_mb or 130)
    bomb_ratio(out('bomb_ratio.xlsx'), min(args.bomb_mb, 500) or 100)
    long_gap(out('long_gap.xlsx'), 2)
    claims_gigabytes(out('claims_gigabytes.xlsx'))
    many_cells(out('many_cells.xlsx'), 4_000_010)
    far_cell(out('row_beyond_last.xlsx'), 'A1048577')
    far_cell(out('column_beyond_last.xlsx'), 'XFE2')
    many_shared_strings(out('many_shared_strings.xlsx'), 4_000_001)
    shared_text_repeated(out('shared_text_repeated.xlsx'), 1100)
    long_cell(out('long_cell.xlsx'), min(args.bomb_mb, 300))
    entity_expansion(out('entity_expansion.xlsx'))
    external_entity(out('external_entity.xlsx'))
    directory_past_end(out('directory_past_end.xlsx'))
    entry_past_end(out('entry_past_end.xlsx'))
    truncated(out('truncated.xlsx'))
    xls_claiming_many_cells(out('many_cells.xls'))
    unusual_markup(out('unusual_markup.xlsx'))
    many_rows(out('rows_100000_shared.xlsx'), 100000, inline=False)
    many_rows(out('rows_100000_inline.xlsx'), 100000, inline=True)


if __name__ == '__main__':
    main()
