#!/usr/bin/env python3
"""Writes the example merge data file and options files in this folder.

CUSTOMER.TXT is a customer list as a word processor's or database's merge
export gives it: one record per line, CR LF line ends, fields separated by
commas, quoted where they hold commas, empty fields where a value is
missing, and a last line without a line end. Fields:
  1 name, 2 company, 3 street, 4 suite, 5 city, 6 state, 7 ZIP, 8 phone.

CLIENTS.CSV is a client list of 10,000 rows as a spreadsheet saves it as
"CSV UTF-8": a byte-order mark, a header row naming the fields (Name,
Company, Street, Suite, City, State, ZIP), UTF-8 names in many languages,
fields quoted where they hold commas, quotes or line breaks (a company's
division on a second line), quotes inside doubled, CR LF line ends and no
line end after the last row. CLIENTS.$Y$ reads it with its first record as
the field names and addresses the labels by them (<Name>, <City>); the
other options files take the fields by number (1 name, 2 company, 3 street,
4 suite, 5 city, 6 state, 7 ZIP).

The options files hold the 74 lines the program reads and writes: the 59
of the layouts, addresses and colours, the field names flag, and the label
and envelope pages (pitch, line spacing, paper, orientation, custom width
and height in inches, font).
Run it again to regenerate them; the output is the same every time.
"""
import random

rng = random.Random(1989)

first = ["Ann", "Bob", "Carla", "David", "Elena", "Frank", "Grace", "Henry", "Irene", "Jack",
         "Karen", "Louis", "Maria", "Nathan", "Olga", "Peter", "Quinn", "Rosa", "Samuel",
         "Teresa", "Victor", "Wendy", "Yusuf", "Zoe", "Marie-Claire", "O'Neil"]
last = ["Smith", "Jones", "Garcia", "Miller", "Davis", "Rodriguez", "Martinez", "Hernandez",
        "Lopez", "Wilson", "Anderson", "Thomas", "Taylor", "Moore", "Jackson", "Martin", "Lee",
        "Perez", "Thompson", "White", "Harris", "Sanchez", "Clark", "Ramirez", "Lewis", "Young"]
suffix = ["", "", "", "", "", "", "Jr.", "Sr.", "III", "PhD"]
companies = ["", "", "", "Acme Tool & Die", "Blue Ridge Dental", "Cedar Point Realty",
             "Delta Freight, Inc.", "Evergreen Landscaping", "Fairview Clinic",
             "Granite State Insurance", "Harbor Marine Supply", "Iron Horse Cafe",
             "Johnson, Webb & Co.", "Keystone Printing", "Lakeside Veterinary"]
streets = ["Main St", "Oak Ave", "Maple Dr", "Cedar Ln", "Elm St", "Washington Blvd",
           "Lake Shore Rd", "Hillcrest Ave", "Park Pl", "Sunset Blvd", "River Rd",
           "Church St", "Mill Pond Rd", "Highland Ave"]
suites = ["", "", "", "", "Apt 2B", "Suite 100", "Unit 7", "PO Box 118", "Floor 3", "# 12"]
cities = [("Springfield", "IL", "627"), ("Portland", "OR", "972"), ("Madison", "WI", "537"),
          ("Burlington", "VT", "054"), ("Austin", "TX", "787"), ("Savannah", "GA", "314"),
          ("Boulder", "CO", "803"), ("Dayton", "OH", "454"), ("Fresno", "CA", "937"),
          ("Albany", "NY", "122"), ("Tucson", "AZ", "857"), ("Raleigh", "NC", "276")]


def field(text):
    # Quoted when it holds a comma, and now and then anyway, as exporters do.
    if "," in text or (text and rng.random() < 0.3):
        return '"' + text + '"'
    return text


records = []
for n in range(300):
    name = rng.choice(first) + " " + rng.choice(last)
    s = rng.choice(suffix)
    if s:
        name = rng.choice(last) + ", " + name.split(" ")[0] + " " + s if rng.random() < 0.3 \
            else name + ", " + s
    city, state, zip3 = rng.choice(cities)
    zipcode = zip3 + "%02d" % rng.randrange(100)
    if rng.random() < 0.25:
        zipcode += "-%04d" % rng.randrange(10000)
    phone = "" if rng.random() < 0.2 else "(%03d) 555-%04d" % (rng.randrange(200, 990),
                                                               rng.randrange(10000))
    fields = [name, rng.choice(companies), "%d %s" % (rng.randrange(1, 9999), rng.choice(streets)),
              rng.choice(suites), city, state, zipcode, phone]
    # Now and then blanks after the separating commas, as typed by hand.
    separator = ", " if rng.random() < 0.05 else ","
    line = separator.join(field(f) for f in fields)
    records.append(line)
records.append("")  # a blank line: an empty record, as exports sometimes end
records.append('"Last, Without A Line End",,"1 Final Way",,Springfield,IL,62701,')
with open("CUSTOMER.TXT", "wb") as f:
    f.write("\r\n".join(records).encode("ascii"))


# Names in French, German, Spanish and Swedish, and in Polish, Czech,
# Hungarian, Turkish and Greek, whose letters code page 437 mostly lacks.
accented_first = ["Jos\u00e9", "Zo\u00eb", "Fran\u00e7ois", "Ren\u00e9e", "J\u00fcrgen",
                  "Bj\u00f6rn", "Chlo\u00e9", "In\u00e9s", "No\u00ebl", "\u00c5sa",
                  "Th\u00e9o", "M\u00e5ns", "\u0141ukasz", "Ma\u0142gorzata", "Ji\u0159\u00ed",
                  "\u0160\u00e1rka", "\u00c7a\u011flar", "Ay\u015fe",
                  "\u0391\u03bb\u03ad\u03be\u03b1\u03bd\u03b4\u03c1\u03bf\u03c2"]
accented_last = ["M\u00fcller", "Garc\u00eda", "Lef\u00e8vre", "Sch\u00e4fer",
                 "\u00c5str\u00f6m", "N\u00fa\u00f1ez", "Pe\u00f1a", "Bront\u00eb",
                 "D\u00edaz", "H\u00e9bert", "G\u00f6tz", "Ib\u00e1\u00f1ez",
                 "Wi\u015bniewski", "\u017b\u00f3\u0142\u0107", "Dvo\u0159\u00e1k", "Sz\u0151ke",
                 "\u00d6zt\u00fcrk", "Y\u0131lmaz",
                 "\u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2"]
quoted_companies = ['Widgets "R" Us', 'The "Corner" Shop', 'Caf\u00e9 "Le Z\u00e8bre", Ltd.',
                    "Smith, Jones & Co.", "Br\u00fcder M\u00fcller GmbH", ""]
# A division on a second line of the same cell.
divided_companies = ["Acme Tool & Die\nWest Division", "Keystone Printing\nShipping Dept.",
                     "Zak\u0142ady \u0141\u00f3dzkie\nDzia\u0142 Zakup\u00f3w"]
accented_cities = [("San Jos\u00e9", "CA", "951"), ("Montr\u00e9al", "QC", "H2X"),
                   ("Qu\u00e9bec", "QC", "G1R"), ("Springfield", "IL", "627"),
                   ("Portland", "OR", "972"), ("Krak\u00f3w", "PL", "30-0"),
                   ("\u0141\u00f3d\u017a", "PL", "90-0"), ("\u0130stanbul", "TR", "344"),
                   ("\u0391\u03b8\u03ae\u03bd\u03b1", "GR", "105")]


def csv_field(text):
    # As spreadsheets write CSV: quoted only when it must be, quotes doubled;
    # a line break inside a cell stays in the quotes.
    if any(c in text for c in ',"\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


rows = [["Name", "Company", "Street", "Suite", "City", "State", "ZIP"]]
for n in range(10000):
    pick_first = accented_first if rng.random() < 0.5 else first
    pick_last = accented_last if rng.random() < 0.5 else last
    name = rng.choice(pick_first) + " " + rng.choice(pick_last)
    city, state, zip3 = rng.choice(accented_cities)
    pick = rng.random()
    company = rng.choice(divided_companies if pick < 0.05 else
                         quoted_companies if pick < 0.4 else companies)
    rows.append([name, company, "%d %s" % (rng.randrange(1, 9999), rng.choice(streets)),
                 rng.choice(suites), city, state, zip3 + "%02d" % rng.randrange(100)])
rows[-1][0] = "Zo\u00eb Ib\u00e1\u00f1ez-M\u00fcller"  # the last row, looked for
rows[-1][1] = 'Widgets "R" Us'
with open("CLIENTS.CSV", "wb") as f:
    text = "\r\n".join(",".join(csv_field(v) for v in row) for row in rows)
    f.write(b"\xef\xbb\xbf" + text.encode("utf-8"))


LABEL_PAGE = ["10", "6", "LETTER", "PORTRAIT", "8.5", "11", "DejaVu Sans Mono"]
ENVELOPE_PAGE = ["10", "6", "#10", "LANDSCAPE", "8.5", "11", "DejaVu Sans Mono"]


def options(dest, data, labels, label_pre, label_post, label_block, envelopes, env_pre,
            env_post, env_block, display=1, colors=(7, 23, 112, 79, 15, 31),
            label_page=LABEL_PAGE, envelope_page=ENVELOPE_PAGE, field_names="NO"):
    lines = [dest, data, str(display)] + [str(c) for c in colors]
    lines += labels + [label_pre, label_post]
    for prefix, text in label_block:
        lines += [prefix, text]
    lines += envelopes + [env_pre, env_post]
    for part in env_block:
        lines += list(part)
    lines += [field_names] + label_page + envelope_page
    assert len(lines) == 74, len(lines)
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


address = [("", "<1>"), ("", "<2>"), ("", "<3> <4>"), ("", "<5>, <6>  <7>"), ("", "")]
default_envelopes = ["0", "1", "7", "1", "40", "1", "YES"]
default_env_block = [("", "", "", "<%d>" % (i + 1)) for i in range(5)]

# Three across on continuous stock, 2.75 inch labels one inch high, 66-line
# pages: 10 rows of 6 lines under a 3-line top margin.
with open("PELTAR.$Y$", "wb") as f:
    f.write(options("LABELS.PRN", "CUSTOMER.TXT",
                    ["66", "3", "4", "6", "28", "3", "10", "1", "NO"], "", "", address,
                    default_envelopes, "", "", default_env_block))

# The common laser sheet of 30 labels: three across, 2.625 x 1 inch at a
# pitch of 2.75 x 1 inch, 0.5 inch from the top and 0.1875 inch from the
# left, on Letter paper. Typeset into LABELS.PDF at 12 characters and 8 lines
# per inch: 33 columns and 8 lines a label, the text 4 columns (half the left
# margin of 8) and 5 lines from the sheet's corner, so that it starts 1/7
# inch from the left and 1/8 inch from the top of each label and five lines
# of up to 29 characters stay inside it; a form feed ends each sheet.
with open("LASER30.$Y$", "wb") as f:
    f.write(options("LABELS.PDF", "CUSTOMER.TXT",
                    ["0", "5", "8", "8", "33", "3", "10", "1", "NO"], "", "",
                    [("", "<1>"), ("", "<2>"), ("", "<3>"), ("", "<4>"),
                     ("", "<5>, <6>  <7>")],
                    default_envelopes, "", "", default_env_block,
                    label_page=["12", "8", "LETTER", "PORTRAIT", "8.5", "11",
                                "DejaVu Sans Mono"]))

# Two across, 4 inch labels 1.5 inches high (9 lines), 7 rows a page.
with open("TWOACROS.$Y$", "wb") as f:
    f.write(options("LPT1", "CUSTOMER.TXT",
                    ["66", "2", "2", "9", "42", "2", "7", "1", "NO"], "^[@", "^[@",
                    [("", "<1>"), ("", "<2>"), ("", "<3>"), ("", "<4>"),
                     ("", "<5>, <6>  <7>")],
                    default_envelopes, "", "", default_env_block))

# The client list by its field names, three across as PELTAR.$Y$; in
# envelope mode the recipient at column 40.
named_address = [("", "<Name>"), ("", "<Company>"), ("", "<Street> <Suite>"),
                 ("", "<City>, <State>  <ZIP>"), ("", "")]
with open("CLIENTS.$Y$", "wb") as f:
    f.write(options("LABELS.PRN", "CLIENTS.CSV",
                    ["66", "3", "4", "6", "28", "3", "10", "1", "NO"], "", "", named_address,
                    default_envelopes, "", "",
                    [("", "", "", text) for _, text in named_address], field_names="YES"))

# A #10 business envelope fed one at a time: return address at the top left,
# recipient from line 12 at column 45; PCL codes select the envelope size
# and landscape, and reset the printer afterwards.
business_from = ["Northwind Office Supply", "400 Harbor Blvd", "Port Ellis, OR  97001", "",
                 ""]
business_to = ["<1>", "<2>", "<3> <4>", "<5>, <6>  <7>", ""]
with open("BUSENV.$Y$", "wb") as f:
    f.write(options("LPT1", "CUSTOMER.TXT",
                    ["60", "1", "5", "6", "40", "2", "10", "1", "NO"], "", "", address,
                    ["0", "2", "12", "3", "45", "1", "YES"], "^[&l81A^[&l1O", "^[E",
                    [("", business_from[i], "", business_to[i]) for i in range(5)]))
