#!/usr/bin/env bash
# Writes the workbooks in tests/data with programs from outside the project, so the workbook reader
# is tested on files as other programs write them. Run by hand; the build and CI use the committed
# files. Needs: node and npm (SheetJS, package "xlsx", installed into a scratch folder), Debian's
# python3-xlwt and libreoffice-calc-nogui.
#   general-sheetjs.xlsx, general-sheetjs.xls   SheetJS
#   general-xlwt.xls                            xlwt
#   many-strings-{sheetjs,xlwt,libreoffice}.xls   600 rows of text, as those three write them
#   general-libreoffice.xls/.xlsx               LibreOffice, converting a SheetJS file
#   dates-1904.xls/.xlsx                        SheetJS, a workbook in the 1904 date system
#   partners-*.xlsx                             SheetJS
#   partners-*.xls                              LibreOffice, converting those
#   contracts-*.xlsx, contracts-*.xls           SheetJS, and LibreOffice converting those
#   password-protected.xlsx                     xlsx-populate (npm), encrypted with the password "pact"
#   not-a-workbook.xls/.xlsx, truncated.xls/.xlsx
set -euo pipefail

OUT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/data
SCRATCH=$(mktemp -d /tmp/make-test-workbooks.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$OUT" "$SCRATCH/sheetjs" "$SCRATCH/lo-xls" "$SCRATCH/lo-xlsx"

# The contents, once for every writer. A cell is a text, a number, a boolean, null (empty),
# {"date", "format"} or {"formula", "text"} (the text is the formula's result).
/usr/bin/python3 - "$SCRATCH/books.json" <<'PY'
import json, sys

general = [
    ["文本", "整数", "小数", "日期", "布尔", "空", "公式", "空白"],
    ["合同甲方", 12, 3.5, {"date": "2026-03-01", "format": "yyyy-mm-dd"}, True, None,
     {"formula": '"甲"&"乙"', "text": "甲乙"}, "  前后空格  "],
    [],
    ["乙方", 13800138000, 0.1, {"date": "1999-12-31", "format": 'yyyy"年"m"月"d"日"'}, False, None, None, "x"],
]

titles = ["单位编号", "单位名称", "单位分类", "联系人", "联系电话", "传真", "手机", "联系地址",
          "邮政编码", "开户银行", "银行帐号", "税号", "公司法人", "电子邮件", "备注"]
partners = [
    ["W001", "北京华信建设有限公司", "供应商", "张伟", "010-62345678", "010-62345679", 13800138000,
     "北京市海淀区中关村大街1号", 100080, "中国工商银行北京分行", "6222020200001234567",
     "91110108MA01ABCD1X", "李明", "zhangwei@example.com", "长期合作"],
    ["W002", "上海申达贸易有限公司", "客户", "王芳", "021-58761234", None, 13912345678,
     "上海市浦东新区世纪大道100号", 200120, "中国建设银行上海分行", "6217001210012345678",
     "91310115MA1H2B3C4D", "陈刚", "wangfang@example.com", None],
    ["W003", "广州南方物流有限公司", "供应商", "刘洋", "020-87654321", "020-87654322", 13600001111,
     "广州市天河区体育西路5号", 510620, "招商银行广州分行", "6225880200012345",
     "91440101MA5C6D7E8F", "赵磊", "liuyang@example.com", "  前后有空格  "],
]

def replaced(row, column, value):
    row = list(row)
    row[titles.index(column)] = value
    return row

# Enough text that the .xls shared string table runs on over several CONTINUE records.
many = [["序号", "文本"]] + [[n, "第%d行：%s" % (n, "合同文本" * (n % 7 + 1))] for n in range(1, 601)]

contract_titles = ["合同编号", "合同名称", "合同分类", "所属项目", "合同形式", "执行方式", "收付类型",
                   "合同金额", "结算方式", "货币类型", "责任部门", "责任人", "业务员", "合同标的", "签订日期",
                   "开始日期", "结束日期", "合同主要内容", "合同异常情况", "合同甲方", "甲方负责人", "合同乙方",
                   "乙方负责人", "合同状态", "合同归档", "实物合同位置", "录入日期", "录入人", "修改人", "修改日期",
                   "备注"]

def contract(number, **cells):
    values = {"合同编号": number, "合同名称": "办公楼施工合同", "合同分类": "工程类", "收付类型": "付款",
              "合同金额": 120000.5, "货币类型": "人民币", "合同甲方": "岚拓科技", "合同乙方": "华信建筑",
              "合同状态": "执行中", "合同归档": "否", "录入日期": {"date": "2026-03-01", "format": "yyyy-mm-dd"},
              "录入人": "系统管理员"}
    values.update(cells)
    return [values.get(t) for t in contract_titles]

contracts = [
    contract("HT-20260301-0001", 签订日期={"date": "2026-02-15", "format": "yyyy-mm-dd"}),
    contract("HT-20260301-0002", 合同金额="880001.2345", 合同归档="是", 录入日期="2026-03-01"),
    contract("HT-20260301-0003", 备注="  前后有空格  "),
]

missing = titles.index("税号")
books = {
    "general": general,
    "many-strings": many,
    "partners-ok": [titles] + partners,
    # line 4 is the third data row
    "partners-empty-number": [titles, partners[0], partners[1], replaced(partners[2], "单位编号", None)],
    "partners-duplicate-number": [titles, partners[0], partners[1], replaced(partners[2], "单位编号", "W001")],
    "partners-unknown-class": [titles, partners[0], replaced(partners[1], "单位分类", "不存在的分类")],
    "partners-missing-title": [[c for i, c in enumerate(row) if i != missing] for row in [titles] + partners],
    "partners-empty-sheet": [],
    "contracts-ok": [contract_titles] + contracts,
    # line 4 is the third data row
    "contracts-missing-name": [contract_titles, contracts[0], contracts[1],
                               contract("HT-20260301-0003", 合同名称=None)],
    "contracts-repeated-number": [contract_titles, contracts[0], contracts[1], contract("HT-20260301-0001")],
    "contracts-archived-y": [contract_titles, contracts[0], contract("HT-20260301-0002", 合同归档="Y")],
    "contracts-bad-signing-date": [contract_titles, contracts[0], contract("HT-20260301-0002", 签订日期="二月十五")],
    "contracts-entry-date-slashes": [contract_titles, contracts[0],
                                     contract("HT-20260301-0002", 录入日期="2010/04/05")],
    "contracts-title-only": [contract_titles],
    # written in the 1904 date system
    "dates-1904": [["日期"], [{"date": "2026-03-01", "format": "yyyy-mm-dd"}]],
}
json.dump(books, open(sys.argv[1], "w"), ensure_ascii=False)
PY

# SheetJS: every .xlsx source, and its own .xls (BIFF8, LABEL cells, no ROW records).
(cd "$SCRATCH" && npm init -y >/dev/null && npm install --silent xlsx xlsx-populate)
NODE_PATH="$SCRATCH/node_modules" node - "$SCRATCH/books.json" "$SCRATCH/sheetjs" <<'JS'
const XLSX = require("xlsx");
const fs = require("fs");
const [books, out] = [JSON.parse(fs.readFileSync(process.argv[2], "utf8")), process.argv[3]];
let epoch; // day 0 of the book's date system
const serial = (iso) => (Date.parse(iso + "T00:00:00Z") - epoch) / 86400000;
function cell(value) {
  if (typeof value === "string") return { t: "s", v: value };
  if (typeof value === "number") return { t: "n", v: value };
  if (typeof value === "boolean") return { t: "b", v: value };
  if (value.date) return { t: "n", v: serial(value.date), z: value.format };
  return { t: "s", v: value.text, f: value.formula };
}
for (const [name, rows] of Object.entries(books)) {
  const from1904 = name.endsWith("-1904");
  epoch = from1904 ? Date.UTC(1904, 0, 1) : Date.UTC(1899, 11, 30);
  const sheet = {};
  let columns = 1;
  rows.forEach((row, r) => row.forEach((value, c) => {
    if (value !== null) sheet[XLSX.utils.encode_cell({ r, c })] = cell(value);
    columns = Math.max(columns, c + 1);
  }));
  if (rows.length)
    sheet["!ref"] = XLSX.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: rows.length - 1, c: columns - 1 } });
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, "Sheet1");
  if (from1904) book.Workbook = { WBProps: { date1904: true } };
  XLSX.writeFile(book, `${out}/${name}.xlsx`, { bookType: "xlsx" });
  if (!/^(partners|contracts)-/.test(name)) XLSX.writeFile(book, `${out}/${name}.xls`, { bookType: "biff8" });
}
JS
cp "$SCRATCH/sheetjs/general.xlsx" "$OUT/general-sheetjs.xlsx"
cp "$SCRATCH/sheetjs/general.xls" "$OUT/general-sheetjs.xls"
cp "$SCRATCH/sheetjs/many-strings.xls" "$OUT/many-strings-sheetjs.xls"
cp "$SCRATCH/sheetjs/dates-1904.xls" "$SCRATCH/sheetjs/dates-1904.xlsx" "$OUT/"
for f in "$SCRATCH"/sheetjs/{partners,contracts}-*.xlsx; do cp "$f" "$OUT/"; done

# An encrypted workbook, as Excel writes one when a password opens it.
NODE_PATH="$SCRATCH/node_modules" node - "$OUT/password-protected.xlsx" <<'JS'
const XlsxPopulate = require("xlsx-populate");
XlsxPopulate.fromBlankAsync().then(async (book) => {
  book.sheet(0).cell("A1").value("单位编号");
  await book.toFileAsync(process.argv[2], { password: "pact" });
});
JS

# LibreOffice: reads the SheetJS files and writes them again in its own way.
lo() {
  soffice -env:UserInstallation="file://$SCRATCH/lo-profile" --headless --convert-to "$1" --outdir "$2" \
    "${@:3}" >/dev/null
}
lo xls "$SCRATCH/lo-xls" "$SCRATCH"/sheetjs/*.xlsx
lo xlsx "$SCRATCH/lo-xlsx" "$SCRATCH/sheetjs/general.xlsx"
cp "$SCRATCH/lo-xls/general.xls" "$OUT/general-libreoffice.xls"
cp "$SCRATCH/lo-xlsx/general.xlsx" "$OUT/general-libreoffice.xlsx"
cp "$SCRATCH/lo-xls/many-strings.xls" "$OUT/many-strings-libreoffice.xls"
for f in "$SCRATCH"/lo-xls/{partners,contracts}-*.xls; do cp "$f" "$OUT/"; done

# xlwt stores no formula results, so its formula cell holds the result as text.
/usr/bin/python3 - "$SCRATCH/books.json" "$OUT" <<'PY'
import datetime, json, sys
import xlwt

books = json.load(open(sys.argv[1], encoding="utf-8"))
for name in ("general", "many-strings"):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for r, row in enumerate(books[name]):
        for c, value in enumerate(row):
            if isinstance(value, dict) and "date" in value:
                style = xlwt.easyxf(num_format_str=value["format"])
                sheet.write(r, c, datetime.date.fromisoformat(value["date"]), style)
            elif isinstance(value, dict):
                sheet.write(r, c, value["text"])
            elif value is not None:
                sheet.write(r, c, value)
    book.save("%s/%s-xlwt.xls" % (sys.argv[2], name))
PY

# Files no reader can take: text under a workbook's name, and workbooks cut short.
printf '单位编号,单位名称\nW001,这是文本文件\n' >"$OUT/not-a-workbook.xls"
cp "$OUT/not-a-workbook.xls" "$OUT/not-a-workbook.xlsx"
for ext in xls xlsx; do
  size=$(stat -c %s "$OUT/general-libreoffice.$ext")
  head -c $((size / 2)) "$OUT/general-libreoffice.$ext" >"$OUT/truncated.$ext"
done
