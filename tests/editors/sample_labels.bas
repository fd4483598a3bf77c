#!tambrix --labels -a@start
# A sample for label mode
@start:
  BORDER 0: CLS
@loop: PRINT "@x": GO TO @loop
  DATA 1,\
    2
