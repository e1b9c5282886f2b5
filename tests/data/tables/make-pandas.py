# Writes pandas-index.csv, pandas-utf8-sig.csv and pandas-cp932.csv into the
# current directory with pandas' DataFrame.to_csv.  Run from this folder with
# Debian's Python (the one that has python3-pandas):
#   /usr/bin/python3 make-pandas.py
import pandas as pd

df = pd.DataFrame({
    "番号": [1, 2, 3, 4, 5, 6],
    "刺激強度(g)": [10, 20, 40, 80, 160, 320],
    "評定値": [2.0, 2.6, 4.1, 6.3, 9.8, 15.2],
    "被験者": ["A"] * 6,
})

# 3. Defaults: index written as an unnamed first column, UTF-8 without BOM.
df.to_csv("pandas-index.csv")
# 4. No index, UTF-8 with a byte order mark.
df.to_csv("pandas-utf8-sig.csv", index=False, encoding="utf-8-sig")
# 5. No index, Windows Japanese code page 932.
df.to_csv("pandas-cp932.csv", index=False, encoding="cp932")
