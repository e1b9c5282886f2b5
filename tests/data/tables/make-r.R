# Writes r-write-csv.csv, r-write-csv2.csv and r-window-format.csv into the
# current directory with R's own writers.  Run from this folder:
#   Rscript --vanilla make-r.R
S <- c(10, 20, 40, 80, 160, 320)
R <- c(2.0, 2.6, 4.1, 6.3, 9.8, 15.2)

# 1. Plain write.csv: quoted header, comma separator, LF line ends.
write.csv(data.frame(Stimulus = S, Rating = R), "r-write-csv.csv",
          row.names = FALSE)

# 2. write.csv2 (the European variant): ';' separator, decimal comma.
#    The first stimulus is 10.5 so that a decimal comma shows in that column.
S2 <- c(10.5, 20, 40, 80, 160, 320)
write.csv2(data.frame(Trial = 1:6, Stimulus = S2, Rating = R),
           "r-write-csv2.csv", row.names = FALSE)

# 10. The window's own format: Data-No,Stimulus,Rating with CR LF line ends.
write.table(data.frame(`Data-No` = 1:6, Stimulus = S, Rating = R,
                       check.names = FALSE),
            "r-window-format.csv", sep = ",", quote = FALSE,
            row.names = FALSE, eol = "\r\n")
