# A data file or a table read as magest reads it.

me_read <- function(path, encoding = "", delimiter = "", decimal_separator = "") {
  magest_call(.magest_read(path.expand(path), encoding, delimiter, decimal_separator), sys.call())
}
