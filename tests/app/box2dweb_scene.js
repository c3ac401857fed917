// Runs a scene of StaticAwakeTest.cpp in box2dweb 2.1.0 (a port of the
// Box2D 2.1 line) and prints, after each frame's step, every body's awake
// flag: "<frame> <name> <0|1>".
//
//   node box2dweb_scene.js <box2d.js> < scene
//
// The scene has one command a line; "at <frame> <command>" runs the command
// before that frame's step (frames count from 1), other lines before the
// first. Commands: box NAME X Y W H DENSITY, circle NAME X Y R DENSITY,
// joint NAME A B (a distance joint between the origins), frames N,
// remove NAME, static NAME, unjoint NAME, move NAME X Y, wake NAME,
// sleep NAME, velocity NAME VX VY. "check" and "asleep" lines are for the
// C++ side.
'use strict';

const Box2D = require(process.argv[2]);
// The package leaves its deferred definitions (the constants) to be run.
for (const define of Box2D.postDefs || [])
  define();
const b2Vec2 = Box2D.Common.Math.b2Vec2;
const b2Settings = Box2D.Common.b2Settings;
const D = Box2D.Dynamics;
const S = Box2D.Collision.Shapes;

// The game's settings. This port gives every shape the linear slop as its
// radius (Box2D 2.1 gave polygons twice that).
b2Settings.b2_linearSlop = 0.05;
b2Settings.b2_toiSlop = 8 * b2Settings.b2_linearSlop;
b2Settings.b2_linearSleepTolerance = 0.1;
b2Settings.b2_timeToSleep = 0.25;

const world = new D.b2World(new b2Vec2(0, 20), true);
const bodies = new Map();
const joints = new Map();
let frames = 0;

function makeBody(name, x, y, density, shape) {
  const bd = new D.b2BodyDef();
  bd.type = density === 0 ? D.b2Body.b2_staticBody : D.b2Body.b2_dynamicBody;
  bd.position.Set(x, y);
  bd.angularDamping = 1;
  bd.allowSleep = true;
  bd.awake = true;
  const body = world.CreateBody(bd);
  const fd = new D.b2FixtureDef();
  fd.shape = shape;
  fd.density = density;
  fd.friction = 0.5;
  fd.restitution = 0;
  body.CreateFixture(fd);
  bodies.set(name, body);
}

function run(words) {
  const n = (i) => Number(words[i]);
  const body = () => bodies.get(words[1]);
  switch (words[0]) {
    case 'box': {
      const shape = new S.b2PolygonShape();
      shape.SetAsBox(n(4) / 2, n(5) / 2);
      makeBody(words[1], n(2), n(3), n(6), shape);
      break;
    }
    case 'circle':
      makeBody(words[1], n(2), n(3), n(5), new S.b2CircleShape(n(4)));
      break;
    case 'joint': {
      const def = new D.Joints.b2DistanceJointDef();
      const a = bodies.get(words[2]), b = bodies.get(words[3]);
      def.Initialize(a, b, a.GetPosition(), b.GetPosition());
      def.frequencyHz = 4;
      def.dampingRatio = 0.5;
      joints.set(words[1], world.CreateJoint(def));
      break;
    }
    case 'frames':
      frames = n(1);
      break;
    case 'remove':
      world.DestroyBody(body());
      bodies.delete(words[1]);
      break;
    case 'static':
      body().SetType(D.b2Body.b2_staticBody);
      break;
    case 'unjoint':
      world.DestroyJoint(joints.get(words[1]));
      joints.delete(words[1]);
      break;
    case 'move':
      body().SetPosition(new b2Vec2(n(2), n(3)));
      break;
    case 'wake':
      body().SetAwake(true);
      break;
    case 'sleep':
      body().SetAwake(false);
      break;
    case 'velocity':
      body().SetLinearVelocity(new b2Vec2(n(2), n(3)));
      break;
    case 'check':
    case 'asleep':
      break;
    default:
      throw new Error('unknown command ' + words[0]);
  }
}

const lines = require('fs').readFileSync(0, 'utf8').split('\n').map((l) => l.trim().split(/\s+/));
const later = [];
for (const words of lines) {
  if (words[0] === '')
    continue;
  if (words[0] === 'at')
    later.push({ frame: Number(words[1]), words: words.slice(2) });
  else
    run(words);
}
const out = [];
for (let frame = 1; frame <= frames; ++frame) {
  for (const l of later)
    if (l.frame === frame)
      run(l.words);
  world.Step(1 / 30, 10, 10);
  world.ClearForces();
  for (const [name, b] of bodies)
    out.push(frame + ' ' + name + ' ' + (b.IsAwake() ? 1 : 0));
}
process.stdout.write(out.join('\n') + '\n');
