library(testthat)
library(magest)

test_check("magest")
