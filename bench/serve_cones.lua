-- wrk script: cone searches at centres spread over the catalogue's sky,
-- from a fixed seed so that runs compare. The radius and VERB come from
-- the script's arguments: wrk ... -s serve_cones.lua -- 0.0166667 2
local sr, verb = "0.125", "2"

function init(args)
  if args[1] then sr = args[1] end
  if args[2] then verb = args[2] end
  math.randomseed(17 + (tonumber(wrk.thread and wrk.thread.id) or 0))
end

function request()
  local ra = math.random() * 360
  local dec = -85 + math.random() * 75
  return wrk.format("GET", string.format("/scs?RA=%.5f&DEC=%.5f&SR=%s&VERB=%s", ra, dec, sr, verb))
end
