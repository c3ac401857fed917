-- Points needed for one, two and three stars, per level.
title = {0, 0, 0}
