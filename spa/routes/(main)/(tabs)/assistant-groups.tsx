import { GroupsScreen } from '@/screens/assistants/GroupsScreen';

export default GroupsScreen;
