import { CallJoinScreen } from '@/screens/CallJoinScreen';

export default CallJoinScreen;
